// The sound output of the page: Web Audio through the context the page made on the visitor's
// gesture. There is no thread to mix on, so the song is mixed on the show's thread before each
// rest, half a second ahead, in buffers scheduled at exact times of the audio context;
// what is heard is read from the context's output timestamp.
#pragma once

#include <memory>

class HostSound;

std::unique_ptr<HostSound> openWebSound();
// Keeps the open output mixed ahead; the real-time clock calls it before each rest.
void serviceWebSound();
// The page's pause and its end: the stream stops at the frame about to be rendered, and goes on
// from that very frame.
void holdWebSound();
void goOnWebSound();
// Frames of the attached song heard so far (0 without one): for the page's tests.
double webSoundFramesHeard();
