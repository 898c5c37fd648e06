// Waits in the window tests: the event loop runs until a condition holds or the time is up.
#pragma once

#include <functional>

// Runs the event loop until done() holds; false when timeoutMs passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000);
