// The devices that the virtual HID system hands out: report I/O on the virtual clock, with the
// interface's fault plan applied.
#include "hid/sim/virtual_hid_state.h"

#include <algorithm>

#include "protocol/requests.h"

namespace lunafer::sim {
namespace {

using State = VirtualHidSystem::State;

// A reply of the other command, as a slow dongle leaves one behind.
HidReport StrayReplyBefore(const VirtualDongle& dongle, const HidReport& reply) {
    // Built from the dongle's present state, so it is a well-formed reply that only its command
    // byte tells apart from the expected one.
    return reply[1] == CMD_GET_INFO ? MakeStatusReply(dongle.status()) : MakeInfoReply(dongle.config().infoText1);
}

// A report of a command the tool never sends.
HidReport ForeignReport(const VirtualDongle& dongle) {
    HidReport report = MakeStatusReply(dongle.status());
    report[1] = FLOOD_REPORT_COMMAND;
    return report;
}

// Gives a copy to each working handle open on the interface, so one device's read takes nothing
// from another's queue. A device opened later does not see it.
void Post(State& state, VirtualHidSystem::InterfaceId id, const VirtualDongle::QueuedReply& reply) {
    const std::int64_t readyAt = state.nowMs + std::max(state.At(id).faults.replyDelayMs, 0);
    for (auto& [key, handle] : state.handles) {
        if (handle.id != id || handle.broken) {
            continue;
        }
        if (handle.replies.size() >= REPLY_QUEUE_CAPACITY) {
            handle.replies.pop_front();
        }
        // Reports of one interface arrive in order.
        const std::int64_t after = handle.replies.empty() ? readyAt : handle.replies.back().readyAtMs;
        // If the delay drops from 50 to 0 at time 100, a reply already due at 150 holds the new
        // one back to 150 instead of being overtaken.
        handle.replies.push_back({reply, std::max(readyAt, after)});
    }
}

// Moves what the firmware just sent to the open devices, damaged as the fault plan says.
void DeliverReplies(State& state, VirtualHidSystem::InterfaceId id) {
    State::Interface& iface = state.At(id);
    FaultPlan& faults = iface.faults;
    auto& outbox = iface.dongle.replies();
    // A silent dongle's outbox is emptied too; otherwise its old replies would come out once the
    // fault was lifted.
    while (!outbox.empty()) {
        VirtualDongle::QueuedReply reply = outbox.front();
        outbox.pop_front();
        if (faults.silent) {
            continue;
        }
        // The stray goes ahead of the real reply and escapes the damage below, which may zero the
        // id and shorten the same reply at once.
        if (faults.strayRepliesBefore > 0) {
            --faults.strayRepliesBefore;
            Post(state, id, {StrayReplyBefore(iface.dongle, reply.bytes), static_cast<int>(HID_REPORT_SIZE)});
        }
        if (faults.zeroIdReplies > 0) {
            --faults.zeroIdReplies;
            reply.bytes[0] = 0x00;
        }
        if (faults.shortReplies > 0) {
            --faults.shortReplies;
            reply.length = std::clamp(faults.shortReplyLength, 0, static_cast<int>(HID_REPORT_SIZE));
        }
        Post(state, id, reply);
    }
}

class VirtualHidDevice final : public HidDevice {
public:
    // The key finds this device's handle in the shared state. Sharing keeps that state alive, so
    // even a device closed after the system is gone can erase its entry.
    VirtualHidDevice(std::shared_ptr<State> state, int key) : state_(std::move(state)), key_(key) {}
    ~VirtualHidDevice() override { state_->handles.erase(key_); }
    VirtualHidDevice(const VirtualHidDevice&) = delete;
    VirtualHidDevice& operator=(const VirtualHidDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override {
        State::Handle* handle = Usable();
        if (handle == nullptr) {
            return false;
        }
        State::Interface& iface = state_->At(handle->id);
        FaultPlan& faults = iface.faults;
        if (faults.unplugAtWrite > 0 && --faults.unplugAtWrite == 0) {
            state_->Unplug(handle->id);
            return false;
        }
        if (faults.failWrites > 0) {
            --faults.failWrites;
            return false;
        }
        if (faults.stuckWrites > 0) {
            --faults.stuckWrites;
            state_->nowMs += std::max(timeoutMs, 0);
            return false;
        }
        const bool late = faults.lateWrites > 0;
        if (late) {
            --faults.lateWrites;
            state_->nowMs += std::max(timeoutMs, 0);
        }
        iface.writes.Add(report);
        if (iface.answers) {
            iface.dongle.HandleOutputReport(report);
            DeliverReplies(*state_, handle->id);
        }
        return !late;
    }

    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        State::Handle* handle = Usable();
        if (handle == nullptr) {
            return {ReadStatus::Failed, 0};
        }
        State::Interface& iface = state_->At(handle->id);
        FaultPlan& faults = iface.faults;
        if (faults.unplugAtRead > 0 && --faults.unplugAtRead == 0) {
            state_->Unplug(handle->id);
            return {ReadStatus::Failed, 0};
        }
        // The clock does not move here, so a loop such as AwaitReply is ended by its count of
        // other reports, not by its deadline. The failing reads below cost no time either, and
        // there the count of empty reads ends the loop.
        if (faults.floodStrayReports) {
            // Ahead of anything the tool asked for.
            buffer = ForeignReport(iface.dongle);
            return {ReadStatus::Completed, static_cast<int>(HID_REPORT_SIZE)};
        }
        if (faults.failAllReads) {
            return {ReadStatus::Failed, 0};
        }
        if (faults.failReads > 0) {
            --faults.failReads;
            return {ReadStatus::Failed, 0};
        }
        auto& queue = handle->replies;
        const bool unbounded = timeoutMs < 0;
        if (faults.strayReportPeriodMs > 0) {
            const std::int64_t period = faults.strayReportPeriodMs;
            // The next multiple of the period strictly after now: with a period of 100, time 250
            // gives 300 and time 300 gives 400. Being later than now, each stray moves the clock
            // on.
            const std::int64_t strayAt = (state_->nowMs / period + 1) * period;
            // A reply due at the same moment as the stray goes first.
            const bool replyFirst = !queue.empty() && queue.front().readyAtMs <= strayAt;
            if (!replyFirst && (unbounded || strayAt <= state_->nowMs + timeoutMs)) {
                state_->nowMs = strayAt;
                buffer = ForeignReport(iface.dongle);
                return {ReadStatus::Completed, static_cast<int>(HID_REPORT_SIZE)};
            }
        }
        // With no limit and nothing queued nothing will ever come: give up rather than hang.
        if (queue.empty() || (!unbounded && queue.front().readyAtMs > state_->nowMs + timeoutMs)) {
            // A timed-out read spends its full time-out, and a reply due later stays queued for
            // the next read.
            if (!unbounded) {
                state_->nowMs += timeoutMs;
            }
            return {ReadStatus::TimedOut, 0};
        }
        const State::PendingReply next = queue.front();
        queue.pop_front();
        // Waiting is a jump of the clock: at 100, a reply due at 150 sets it to 150, while one
        // already due leaves it alone.
        state_->nowMs = std::max(state_->nowMs, next.readyAtMs);
        const int length = std::clamp(next.reply.length, 0, static_cast<int>(HID_REPORT_SIZE));
        // Only the delivered bytes are written; after a short reply the rest of the buffer keeps
        // its earlier content, so the caller must go by the count.
        std::copy_n(next.reply.bytes.begin(), length, buffer.begin());
        return {ReadStatus::Completed, length};
    }

    // The same clock that reads and writes move, which lets a caller's deadline pass without real
    // waiting.
    std::int64_t NowMs() const override { return state_->nowMs; }

private:
    // Null once the interface was unplugged after the open or the system is gone.
    State::Handle* Usable() {
        if (!state_->alive) {
            return nullptr;
        }
        const auto it = state_->handles.find(key_);
        // The pointer leads into the handle map, so it is fetched anew for each call and not kept.
        return it == state_->handles.end() || it->second.broken ? nullptr : &it->second;
    }

    std::shared_ptr<State> state_;
    int key_;
};

}  // namespace

// The key must already be in the state's handles; without an entry every read and write on the
// device fails.
std::unique_ptr<HidDevice> MakeVirtualHidDevice(std::shared_ptr<State> state, int key) {
    return std::make_unique<VirtualHidDevice>(std::move(state), key);
}

}  // namespace lunafer::sim
