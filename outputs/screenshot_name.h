// The name a screenshot is saved under: the first morvane-NNN.png of the current folder that
// nothing holds yet, so that a screenshot never replaces anything.
#pragma once

#include <string>

// "morvane-001.png" to "morvane-9999.png"; empty when all are taken. A file, a folder or a link
// (also one that leads nowhere) under a name takes it, whether or not it can be read.
std::string freeScreenshotName();
