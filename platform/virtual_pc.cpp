// VirtualPc, the hosts' handle on a machine (see host.h).
#include "platform/machine_core.h"

// Forces virtualTime on a copy, leaving the caller's options as they are, and builds its own time
// base.
VirtualPc::VirtualPc(const MachineOptions& options) {
  MachineOptions o = options;
  o.virtualTime = true;
  machine_ = std::make_unique<Machine>(o, makeTimeBase(true));
}

// The time base, sound factory and prelude move straight into the Machine; the options are passed
// unchanged.
VirtualPc::VirtualPc(const MachineOptions& options, std::unique_ptr<TimeBase> time, HostSoundFactory sound,
                     std::unique_ptr<TimeBase> prelude)
    : machine_(std::make_unique<Machine>(options, std::move(time), std::move(sound), std::move(prelude))) {}

// Defined here, where Machine is complete, because unique_ptr needs the full type to delete it.
VirtualPc::~VirtualPc() = default;

// These members forward unchanged to the Machine, which does all the work.
void VirtualPc::addObserver(ScanoutObserver* observer) { machine_->addObserver(observer); }
void VirtualPc::addSoundObserver(SoundObserver* observer) { machine_->addSoundObserver(observer); }
void VirtualPc::setKeySource(std::function<bool()> source) { machine_->setKeySource(std::move(source)); }
void VirtualPc::pressKey() { machine_->pressKey(); }
void VirtualPc::requestBreak() { machine_->requestBreak(); }
bool VirtualPc::breakRequested() const { return machine_->breakRequested(); }
int64_t VirtualPc::nowNs() const { return machine_->nowNs(); }
void VirtualPc::scanOutDue() { machine_->scanOutDue(); }
uint64_t VirtualPc::soundLateFrames() const { return machine_->soundLateFrames(); }
// The palette is returned by value, a copy the caller may keep.
std::array<uint8_t, 768> VirtualPc::dac() const { return machine_->dac(); }
bool VirtualPc::graphics() const { return machine_->graphics(); }
size_t VirtualPc::blocksInUse() const { return machine_->blocksInUse(); }
bool VirtualPc::standardOutputLost() const { return machine_->standardOutputLost(); }
void VirtualPc::finish() { machine_->finish(); }
