#pragma once

#include <sys/types.h>

#include <string>

// Keeps another process on a set of CPUs, such as "11,12" or "0-3": every thread it has now, and so every
// thread those start later. Set as soon as it has started, before it has had time to start many.
// false with *problem when the list or a thread refuses.
bool PinProcess(pid_t pid, const std::string& cpus, std::string* problem);
