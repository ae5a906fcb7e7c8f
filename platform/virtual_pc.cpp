// The in-process machine of tests and tools (see host.h): a machine in virtual time on the
// calling thread.
#include "platform/host.h"
#include "platform/machine_core.h"

VirtualPc::VirtualPc(const MachineOptions& options) {
  MachineOptions o = options;
  o.virtualTime = true;
  machine_ = std::make_unique<Machine>(o, makeTimeBase(true));
}

VirtualPc::~VirtualPc() = default;

void VirtualPc::addObserver(ScanoutObserver* observer) { machine_->addObserver(observer); }
void VirtualPc::addSoundObserver(SoundObserver* observer) { machine_->addSoundObserver(observer); }
void VirtualPc::finish() { machine_->finish(); }
int64_t VirtualPc::nowNs() const { return machine_->nowNs(); }
void VirtualPc::pressKey() { machine_->pressKey(); }
void VirtualPc::requestBreak() { machine_->requestBreak(); }
std::array<uint8_t, 768> VirtualPc::dac() const { return machine_->dac(); }
bool VirtualPc::graphics() const { return machine_->graphics(); }
size_t VirtualPc::blocksInUse() const { return machine_->blocksInUse(); }
