// The front end's default answers.
#include "core/session/session_front.h"

#include "platform/power_off.h"

bool CVQSessionFront::ShutDownComputer() {
    return vq::RequestPowerOff();
}
