#pragma once

#include <QtGlobal>

// The flow model of a room (docs/flow.md): what the room promises, and every
// constant the send queue, the room and the sockets use, derived from those
// promises. A change starts with the promises; the static_asserts below hold
// the relations docs/flow.md states between them.
namespace tolvane::flow {

// ---- What the room promises ------------------------------------------------

// R: the slowest link the room keeps up with, bytes a second. A member whose
// link takes at least this is never given up for falling behind.
inline constexpr qint64 kMinRate = 1'000'000;
// S: the longest silence of a link that drops nobody and loses nothing.
inline constexpr qint64 kSilenceMs = 25'000;
// A dead link, or a member that takes nothing while lines wait for it, is
// noticed and given up within this.
inline constexpr qint64 kNoticeMs = 35'000;
// Beside a slow but steady reader, another member's line is at most this late.
inline constexpr qint64 kLineLateMs = 1'000;
// Nor does a slow reader pace a paste: a member at R or faster gets it within
// kPasteSlowdown times what its link alone needs (a link faster than R counted
// as R), and kPasteLateMs.
inline constexpr qint64 kPasteSlowdown = 2;
inline constexpr qint64 kPasteLateMs = 1'000;
// L: a reader that takes less than R may be given up only once more than this
// waits for it.
inline constexpr qint64 kGiveUpBytes = 48'000'000;
// M: the host's memory for waiting lines, each held once.
inline constexpr qint64 kMemoryBytes = 64'000'000;
// The largest paste a member at R or faster gets whole, and the room size the
// memory is planned for.
inline constexpr qint64 kPasteBytes = 32'000'000;
inline constexpr qint64 kPlannedMembers = 32;
// The queue sends one line a tick.
inline constexpr qint64 kTickMs = 1;

// ---- The send queue ----------------------------------------------------------

// How late a flood may make another member's line on a link of R.
inline constexpr qint64 kLateMs = 250;
// A source's window: what its lines may have waiting for readers that keep
// up. As bytes, what a link of R takes in kLateMs; as sends, the ticks in half
// of kLateMs (a line from elsewhere takes turns with the flood, one a tick).
inline constexpr qint64 kSourceBytes = kMinRate * kLateMs / 1000;
inline constexpr qint64 kSourceLines = kLateMs / (2 * kTickMs);
// A socket holding more unsent bytes than this is passed over: more in Qt's
// buffer adds delay, never speed (the kernel holds a window's worth).
inline constexpr qint64 kBusyBytes = 32 * 1024;
// Links are looked at this often while anything waits, and judged over
// kJudgeMs, whatever the size of their lines: one whose socket held bytes at
// every look and that took less than R / kPasteSlowdown meanwhile is slow.
// Readers that keep up then set a paste's pace, each at least that fast.
inline constexpr qint64 kCheckMs = 100;
inline constexpr qint64 kJudgeMs = 500;
inline constexpr qint64 kSlowBytes = kMinRate / kPasteSlowdown * kJudgeMs / 1000;
// A peer that has taken nothing this long while bytes waited for it is given
// up: past the silence forgiven, and noticed by the next look within kNoticeMs.
inline constexpr qint64 kDeadMs = 30'000;
// Ticks made up at most in one go after the event loop was held up.
inline constexpr int kMaxCatchUp = 16;
// Ticks with nothing to send before the timer rests. Resting at once would put
// every line that arrives just after an idle tick a whole tick late, and a
// relay would fall short of one line a tick.
inline constexpr int kIdleTicks = 100;

// ---- The sockets ---------------------------------------------------------------

// Data a peer leaves unacknowledged this long ends its connection (the
// kernel's user timeout), and so does a receive window kept closed as long.
// Past S: TCP's retransmissions within a silence come at about 0.2, 0.6, 1.4,
// 3, 6.2, 12.6 and 25.4 s, so a link back within S is heard again before it.
inline constexpr qint64 kUnackedMs = 33'000;
inline constexpr qint64 kLastRetransmitInSilenceMs = 25'400;
// A quiet connection is probed after kKeepAliveIdleS, kKeepAliveCount times
// kKeepAliveIntervalS apart: a peer that sends nothing is lost when its
// unacknowledged data would be.
inline constexpr int kKeepAliveIntervalS = 5;
inline constexpr int kKeepAliveCount = 3;
inline constexpr int kKeepAliveIdleS = int(kUnackedMs / 1000) - kKeepAliveCount * kKeepAliveIntervalS;
// A source held back is still read a little every kOpenMs (looked at every
// kOpenLookMs), so its sender's kernel never sees the window closed for a
// third of kUnackedMs.
inline constexpr qint64 kOpenLookMs = 1'000;
inline constexpr qint64 kOpenMs = kUnackedMs / 3 - kOpenLookMs;

// ---- The pen: connections that are not members yet ------------------------------

// A newcomer that says "[Joined]" within this of its connection gets in,
// whatever other addresses do.
inline constexpr qint64 kPromptJoinMs = 1'000;
// A connection that is not a member by then is closed unfinished.
inline constexpr qint64 kPenLimitMs = 5'000;
// How far back an address's connections closed unfinished count as its churn:
// longer than the limit, so that one that reopens each connection as the pen
// closes it keeps its count even when each one waits until the limit.
inline constexpr qint64 kChurnMs = 2 * kPenLimitMs;
// Connections closed unfinished are told in one status line at most this often.
inline constexpr qint64 kPenNoticeMs = 60'000;

// ---- The relations docs/flow.md states -----------------------------------------

static_assert(kTickMs == 1, "one line a tick is 1,000 lines a second");
static_assert(kJudgeMs % kCheckMs == 0, "a judgement spans whole looks");
// A reader that falls behind is seen at the next look, and found slow a
// judgement later (each look settled by the one after it); until then its
// lines count against their sources, whose windows hold another member's line
// at most kLateMs.
inline constexpr qint64 kFoundSlowMs = kCheckMs + kJudgeMs;
static_assert(kFoundSlowMs + kLateMs <= kLineLateMs);
// Half of R leaves a reader at R twice the margin it needs.
static_assert(kPasteSlowdown * kSlowBytes * 1000 / kJudgeMs == kMinRate);
// A paste to a member at R: until a slower reader is found slow it may hold
// the paste up entirely; from then on, the readers that keep up pace it at no
// less than R / kPasteSlowdown, and the member's copy is at most a window
// ahead of theirs. So it takes kPasteSlowdown times what R alone needs, plus
// the finding and a window's worth at R.
static_assert(kFoundSlowMs + kSourceBytes * 1000 / kMinRate <= kPasteLateMs);
// Giving up for taking nothing comes past a silence and within the notice.
static_assert(kSilenceMs < kDeadMs && kDeadMs + kCheckMs <= kNoticeMs);
// A paste with a silence's chat and drawing besides (20 lines and 200 strokes
// a second for S: well under 1 MB) never reaches L.
static_assert(kPasteBytes + 1'000'000 <= kGiveUpBytes);
// L, every source's window and every socket's buffer (kBusyBytes and a line
// of up to 64 KiB) fit within M: the memory rule is a last guard.
static_assert(kGiveUpBytes + kPlannedMembers * (kSourceBytes + kBusyBytes + 64 * 1024) <= kMemoryBytes);
// Dead links end past S and its last retransmission, within the notice.
static_assert(kSilenceMs < kLastRetransmitInSilenceMs && kLastRetransmitInSilenceMs < kUnackedMs);
static_assert(kUnackedMs <= kNoticeMs);
static_assert(kKeepAliveIdleS > 0);
// A held-back sender's link never waits a third of the user timeout.
static_assert(3 * (kOpenMs + kOpenLookMs) <= kUnackedMs);
// A prompt newcomer is never closed for waiting too long, and a squatter whose
// connections live until the limit still churns from one to the next.
static_assert(kPromptJoinMs < kPenLimitMs && kPenLimitMs < kChurnMs);

} // namespace tolvane::flow
