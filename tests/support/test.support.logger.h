#pragma once
// Reading what the framework logged, for tests of the framework (links the framework library).

#include <string>
#include <vector>

// The lines of the application log, without their "[hh:mm:ss] " time stamp.
std::vector<std::string> LoggedLines();
// One of those lines is exactly `line`.
bool WasLogged(const std::string& line);
