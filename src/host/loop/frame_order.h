#pragma once
// The frame order, written once: the steps of Host::step in their order, each with the number of
// its item in docs/architecture.md's list and the words that item begins with (the frame-order
// test holds the doc to them), and the slot where services hook into it, if any.
#include <array>
#include <cstddef>
#include <cstdint>

namespace fc::host {

// Where services hook into the frame (Host::addHook), in frame order; Count is how many.
enum class Slot : std::uint8_t { Input, Tracking, Physics, Taps, Drawing, AfterFrame, Count };

enum class FrameStep : std::uint8_t {
  HandOver,               // background work finished since, handed to the main thread
  FirstFrameMoments,      // of components made since the last frame
  Input,                  // the frame's input takes effect
  Tracking,               // found and lost notifications
  PhysicsSteps,           // each due step: contacts, after-physics moments, physics-step tasks
  Taps,                   // the tapped collider, the pressed button
  ScriptLines,            // the script's click and call lines, in script order
  FrameMoments,           // every-frame moments
  FrameTasks,             // tasks waiting for the next frame, seconds or a condition
  DestructionPass,        //
  Drawing,                // when a task waits for the end of the frame or an output asks
  EndOfFrameTasks,        //
  SecondDestructionPass,  //
  DueDestroys,            // delayed destroys that are due
  SceneSwitch,            //
  AfterFrame,             // audio and clips advance by one frame time
};

struct FrameOrderRow {
  FrameStep step;
  int item;                  // its number in the doc's list; a slot's steps share one
  const char* begins;        // what that item begins with
  Slot hooks = Slot::Count;  // the services' slot it runs; Count: none
};

inline constexpr std::array kFrameOrder{
    FrameOrderRow{FrameStep::HandOver, 1, "hand-over of background work"},
    FrameOrderRow{FrameStep::FirstFrameMoments, 2, "before-the-first-frame moments"},
    FrameOrderRow{FrameStep::Input, 3, "input", Slot::Input},
    FrameOrderRow{FrameStep::Tracking, 4, "tracking notifications", Slot::Tracking},
    FrameOrderRow{FrameStep::PhysicsSteps, 5, "physics steps", Slot::Physics},
    FrameOrderRow{FrameStep::Taps, 6, "taps, button presses", Slot::Taps},
    FrameOrderRow{FrameStep::ScriptLines, 6, "taps, button presses"},
    FrameOrderRow{FrameStep::FrameMoments, 7, "every-frame moments"},
    FrameOrderRow{FrameStep::FrameTasks, 8, "tasks waiting for the next frame"},
    FrameOrderRow{FrameStep::DestructionPass, 9, "destruction pass"},
    FrameOrderRow{FrameStep::Drawing, 10, "drawing", Slot::Drawing},
    FrameOrderRow{FrameStep::EndOfFrameTasks, 11, "tasks waiting for the end of the frame"},
    FrameOrderRow{FrameStep::SecondDestructionPass, 12, "destruction pass"},
    FrameOrderRow{FrameStep::DueDestroys, 13, "due delayed destroys"},
    FrameOrderRow{FrameStep::SceneSwitch, 14, "scene switch"},
    FrameOrderRow{FrameStep::AfterFrame, 15, "after the frame", Slot::AfterFrame},
};

// The table's own rules: every step once and in its order, items rising, every slot once and
// in its order.
constexpr bool FrameOrderHolds() {
  std::size_t slots = 0;
  for (std::size_t i = 0; i < kFrameOrder.size(); ++i) {
    if (kFrameOrder[i].step != static_cast<FrameStep>(i)) return false;
    if (i > 0 && kFrameOrder[i].item < kFrameOrder[i - 1].item) return false;
    if (kFrameOrder[i].hooks == Slot::Count) continue;
    if (kFrameOrder[i].hooks != static_cast<Slot>(slots++)) return false;
  }
  return slots == static_cast<std::size_t>(Slot::Count);
}
static_assert(FrameOrderHolds(), "kFrameOrder: a step or a slot is missing, doubled or out of order");

// Whether Host::step runs the hooks of `slot`: only a slot of the table's rows is run (not Count,
// nor a value cast from past it).
constexpr bool StepRunsSlot(Slot slot) {
  for (const FrameOrderRow& row : kFrameOrder)
    if (row.hooks != Slot::Count && row.hooks == slot) return true;
  return false;
}

}  // namespace fc::host
