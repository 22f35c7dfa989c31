#pragma once
// The system's process-wide state: the static fields of its classes (the music players, the
// weather prop, the current-card record, the chosen language...). A fresh process starts with
// each at its first value, and so does every new host: each class registers one reset that puts
// its fields back, and every host runs them all as it starts, so nothing of an earlier host's
// run reaches the next one.
namespace fc {

using StaticReset = void (*)();
// From the component list of the class's folder; registering the same reset again does nothing.
void RegisterStaticReset(StaticReset reset);

}  // namespace fc
