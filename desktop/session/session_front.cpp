// The front end's default answers.
#include "desktop/session/session_front.h"

#include "platform/power_off.h"

bool CVQSessionFront::ShutDownComputer() {
    return vq::RequestPowerOff();
}
