/*
 * Turns taps into a target point and walks the holder there frame by frame. aimAt casts the screen
 * point into the scene and sets target, facing and speed; OnFrame then moves the holder along its
 * forward direction until the arrival test zeroes the speed. NextAni changes the shown child and
 * the animator that setMove drives, and leaves target and speed alone.
 */
#include "props/game_controller.h"

#include "platform/input.h"

namespace fc {
namespace {

constexpr float kWalkSpeed = 2;
constexpr float kArrived = 0.1f;
constexpr int kWalking = 2, kStanding = 0;

}  // namespace

Ref<StateAnimator> GameController::animatorOf(std::size_t child) const {
  GameObject animal = gameObject().child(child);
  return animal && animal.getComponent<StateAnimator>() ? Ref<StateAnimator>(animal) : Ref<StateAnimator>();
}

void GameController::setMove(int value) const {
  if (ani) ani->setInteger("Move", value);
}

void GameController::OnFirstFrame() { ani = animatorOf(0); }

void GameController::OnFrame() {
  // A press with no finger down is a mouse's: its own position stands in for touch 0.
  if (PointerPressed() || TouchCount() == 1) aimAt(TouchCount() > 0 ? GetTouch(0).position : PointerPosition());
  GameObject holder = gameObject();
  // Tested before the step below, so on arrival the speed is already 0 and this frame adds no
  // movement.
  if (glm::distance(holder.position(), endPosition) < kArrived) {
    MoveSpeed = 0;
    setMove(kStanding);
  }
  holder.setPosition(holder.position() + holder.forward() * MoveSpeed * FrameTime());
}

void GameController::aimAt(Vec2 screenPoint) {
  Camera* camera = MainCamera();
  if (!camera) {
    if (!noCameraLogged_)
      LogError("GameController on " + gameObject().name() + ": no main camera to cast the tap through");
    noCameraLogged_ = true;
    return;
  }
  noCameraLogged_ = false;
  ray = camera->screenPointToRay(screenPoint);
  hit = RaycastHit{};
  // A tap that hits nothing changes neither target nor speed, so a walk under way goes on.
  if (!Raycast(ray, hit)) return;
  GameObject holder = gameObject();
  // The holder's own height replaces the hit's, which keeps lookAt level: a hit at (3, 5, 4) with
  // the holder at height 1 gives (3, 1, 4).
  endPosition = {hit.point.x, holder.position().y, hit.point.z};
  holder.lookAt(endPosition);
  MoveSpeed = kWalkSpeed;
  setMove(kWalking);
}

void GameController::NextAni() {
  // Number counts from 1 and wraps after kAnimals: 13 gives 14, and 14 gives 1. The child index is
  // one less.
  Number = Number > kAnimals - 1 ? 1 : Number + 1;
  const auto index = static_cast<std::size_t>(Number - 1);
  ani = animatorOf(index);
  GameObject holder = gameObject();
  for (GameObject animal : holder.children()) animal.setActive(false);
  if (GameObject animal = holder.child(index)) {
    animal.setActive(true);
    return;
  }
  LogError("GameController on " + holder.name() + ": no animal number " + std::to_string(Number) + ", only " +
           std::to_string(holder.childCount()) + " children");
}

void GameController::Describe(Schema& s) { s.operation("NextAni", &GameController::NextAni); }

void GameController::DumpState(StateWriter& w) const {
  w.write("MoveSpeed", static_cast<double>(MoveSpeed));
  w.write("endPosition", endPosition);
  w.write("Number", static_cast<double>(Number));
  w.write("ani", ani ? ani.gameObject().name() : std::string());
}

}  // namespace fc
