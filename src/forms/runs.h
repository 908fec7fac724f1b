// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The runs of "Durchläufe" as data, and the speed bar's table. A run is a list
// of phases; each phase is one of the seven timers, which on every tick steps
// the value field by +1 or −1 and, once the new number reaches the phase's
// limit, hands over to the run's next phase, wraps to 0 or finishes the run
// with its box. A phase with step 0 draws a random value instead.
// Adding a run: one row in kRuns and its caption in RadioGroup1's items.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace forms {

// The items of "Durchläufe", in the order of their captions.
enum class Run { Up, UpDown, EndlessUp, EndlessUpDown, Random };

// What a phase does once its step reaches the limit.
enum class AtLimit {
    Never,    // the random phase: no limit
    HandOver, // this phase's timer stops, the run's next phase starts
    Wrap,     // the field goes back to 0 and the phase goes on
    Finish,   // the run's timers stop, the field goes to 0, the box, then the cancel
};

struct Phase {
    int timer;     // 0 … 6 for Timer1 … Timer7
    int step;      // +1 counts up, −1 down, 0 draws a random value
    int limit;     // reached when an upward step gives at least, a downward at most, this
    AtLimit atLimit;
    const char16_t *finishedText = nullptr; // the box's text where the phase finishes the run

    [[nodiscard]] constexpr bool reached(int number) const
    {
        return step > 0 ? number >= limit : step < 0 && number <= limit;
    }
};

struct RunPhases {
    std::array<Phase, 2> phases;
    std::size_t count;

    [[nodiscard]] constexpr std::span<const Phase> all() const { return {phases.data(), count}; }
};

inline constexpr int kTimerCount = 7;

// The box that ends a finite run.
inline constexpr const char16_t *kFinishedCaption = u"Fehler 8)";

// Indexed by Run. "Endlos Rauf" writes 256 for an instant before its wrap.
inline constexpr std::array<RunPhases, 5> kRuns{{
    {{{{0, +1, 255, AtLimit::Finish, u"Durchlauf abgeschlossen"}}}, 1},
    {{{{1, +1, 255, AtLimit::HandOver}, {4, -1, 0, AtLimit::Finish, u"Durchlaufabgeschlossen"}}}, 2},
    {{{{2, +1, 256, AtLimit::Wrap}}}, 1},
    {{{{3, +1, 255, AtLimit::HandOver}, {5, -1, 0, AtLimit::HandOver}}}, 2},
    {{{{6, 0, 0, AtLimit::Never}}}, 1},
}};

[[nodiscard]] constexpr const RunPhases &phasesOf(Run run) { return kRuns[static_cast<std::size_t>(run)]; }

// The run an item index of "Durchläufe" stands for; none for −1 (no selection).
[[nodiscard]] constexpr std::optional<Run> runAt(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kRuns.size()))
        return std::nullopt;
    return static_cast<Run>(itemIndex);
}

// Whether a timer counts in some run: only those take the fast step.
[[nodiscard]] constexpr bool counts(int timer)
{
    for (const RunPhases &run : kRuns)
        for (const Phase &phase : run.all())
            if (phase.timer == timer && phase.step != 0)
                return true;
    return false;
}

namespace speed {

// Step interval in ms for each position of the speed bar, 1 (slow) to 11 (fast).
inline constexpr std::array<int, 11> kIntervals{2000, 1500, 1350, 1000, 780, 600, 370, 280, 190, 100, 40};
inline constexpr int kFirstPosition = 1;
// Where the bar stands at start and after a run; every run starts at its interval.
inline constexpr int kStartPosition = 6;
inline constexpr int kStartInterval = kIntervals[kStartPosition - kFirstPosition];
// The step the key "A" gives the counting runs.
inline constexpr int kFastInterval = 5;

// The interval for a position of the bar; none outside it.
[[nodiscard]] constexpr std::optional<int> intervalAt(int position)
{
    if (position < kFirstPosition || position >= kFirstPosition + static_cast<int>(kIntervals.size()))
        return std::nullopt;
    return kIntervals[static_cast<std::size_t>(position - kFirstPosition)];
}

} // namespace speed

} // namespace forms
