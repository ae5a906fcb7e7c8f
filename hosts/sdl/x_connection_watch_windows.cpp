// Windows has no X connection to lose (see x_connection_watch.h): nothing is watched.
#include "hosts/sdl/x_connection_watch.h"

XConnectionWatch::XConnectionWatch() {}
XConnectionWatch::~XConnectionWatch() {}
void XConnectionWatch::watch(SDL_Window*) {}
bool XConnectionWatch::windowGone() const { return false; }
bool XConnectionWatch::displayLost() const { return false; }
std::string XConnectionWatch::lostDisplay() const { return {}; }
