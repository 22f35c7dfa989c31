#pragma once
// What the host's collider kinds share beyond the platform's Collider: the ray in a collider's
// object space, and the check of sizes given in scenes.
#include "platform/physics.h"

namespace fc::host {

// The ray in the collider's object space; its parameter still measures world distance. False when
// the object is scaled to nothing on some axis.
bool RayInObjectSpace(const Collider& collider, const Ray& ray, Vec3& origin, Vec3& direction);

// A negative size given in the scene: logged, and its magnitude used.
void CheckNotNegative(const Component& owner, float& value, const char* what);

}  // namespace fc::host
