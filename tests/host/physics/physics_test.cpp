// Cameras' screen and world conversions, the main camera, ray casts against colliders that
// follow their objects, and taps reaching the components of the collider's object.
#include <gtest/gtest.h>

#include <cmath>

#include "host/input/input_state.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "support/expect_near.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Runs cameras, ray casts and taps inside a started TestHost, comparing results with values worked
// out by hand from the default lens and shapes. PhysicsTest's helpers put a camera or a collider
// on a new object, and the tests then query it directly or through Raycast and MainCamera. TapTest
// adds a small scene and goes the whole way round: a world point becomes a screen point, that goes
// to InputState as a press, and a step of the host turns it into OnTapped calls that TapCounter
// counts. Objects stay in the one world until the test ends, so a test that repeats its setup
// destroys the last one first.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) { testing::ExpectNear(a, b, eps); }

class PhysicsTest : public ::testing::Test {
 protected:
  // The host must be running before a helper creates its first object, so the constructor starts
  // it.
  PhysicsTest() { t.host(); }  // 1080 x 1920 pixels

  // The position is set before lookAt, since the direction to the target depends on where the
  // camera stands. The object's name, "camera", turns up again in the log line that
  // BadCameraSettingsAreRefusedAndLogged expects.
  Camera* camera(Vec3 position, Vec3 target, bool orthographic = false, const char* tag = Camera::kMainTag) {
    GameObject o = CreateObject("camera");
    o.setTag(tag);
    o.setPosition(position);
    o.lookAt(target);
    auto* c = o.addComponent<Camera>();
    c->setOrthographic(orthographic);
    return c;
  }
  template <class C>
  C* collider(const char* name, Vec3 position) {
    GameObject o = CreateObject(name);
    o.setPosition(position);
    return o.addComponent<C>();
  }

  testing::TestHost t;
};

TEST_F(PhysicsTest, ViewEdgesLandOnScreenEdges) {
  // 30 degrees is half the vertical field of view, so at depth 10 the view reaches 10 * tan30 =
  // 5.77 up from the centre, and 5.77 * 0.5625 = 3.25 sideways.
  const float tan30 = std::tan(glm::radians(30.0f)), aspect = 1080.0f / 1920.0f;
  struct Case {
    const char* what;
    bool orthographic;
    Vec3 world, screen;
  };
  // Screen points start at the bottom left, and their z is the depth in world units. The
  // orthographic size is half the view's height: 5 up and 5 * 0.5625 = 2.81 sideways, the same at
  // depth 3 as at depth 40.
  const Case cases[] = {
      {"centre", false, {0, 0, 10}, {540, 960, 10}},
      {"top edge", false, {0, 10 * tan30, 10}, {540, 1920, 10}},
      {"right edge", false, {10 * tan30 * aspect, 0, 10}, {1080, 960, 10}},
      {"bottom left, nearer", false, {-2 * tan30 * aspect, -2 * tan30, 2}, {0, 0, 2}},
      {"orthographic top edge", true, {0, 5, 3}, {540, 1920, 3}},
      {"orthographic bottom left, any depth", true, {-5 * aspect, -5, 40}, {0, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera* cam = camera({0, 0, 0}, {0, 0, 1}, c.orthographic);  // field of view 60, size 5
    ExpectNear(cam->worldToScreen(c.world), c.screen);
    Destroy(cam->gameObject());
    // No step runs in this test, so the destruction pass is called by hand to finish the Destroy
    // before the next case makes its camera.
    t.host().world().destructionPass();
  }
}

TEST_F(PhysicsTest, ATurnedCameraKeepsRightHandSideOnTheRight) {
  // Looking along +x with +y up, the left-handed view has world -z on its right.
  Camera* cam = camera({0, 0, 0}, {1, 0, 0});
  // The point is 10 ahead, 2 up and 1 to the right. Its screen z must be 10, the depth along the
  // view, not the straight distance of about 10.25.
  Vec3 s = cam->worldToScreen({10, 2, -1});
  EXPECT_GT(s.x, 540);
  EXPECT_GT(s.y, 960);
  EXPECT_NEAR(s.z, 10, 1e-4f);
}

TEST_F(PhysicsTest, ConversionsRoundTripAndRaysPassThroughThePoint) {
  struct Case {
    const char* what;
    bool orthographic;
    Vec3 position, target;
  };
  const Case cameras[] = {
      {"perspective, tilted", false, {3, 4, -10}, {0, 0, 0}},
      {"perspective, looking down", false, {1, 12, 2}, {0, 0, 1.5f}},
      {"orthographic, tilted", true, {-6, 5, -8}, {0, 1, 0}},
  };
  const Vec3 points[] = {{0, 0, 0}, {1.5f, -0.5f, 2}, {-2, 1, -1}, {0.3f, 2.2f, 0.7f}};
  for (const Case& c : cameras) {
    Camera* cam = camera(c.position, c.target, c.orthographic);
    // Values other than the defaults show that both directions of the conversion use the camera's
    // own lens settings.
    if (!c.orthographic)
      cam->setFieldOfView(45);
    else
      cam->setOrthographicSize(3.5f);
    for (Vec3 p : points) {
      SCOPED_TRACE(std::string(c.what) + " at " + FormatNumber(p.x) + "," + FormatNumber(p.y) + "," +
                   FormatNumber(p.z));
      Vec3 screen = cam->worldToScreen(p);
      // Depth is measured along the forward axis: the tilted perspective camera at (3, 4, -10)
      // aims at the origin, so that point has depth sqrt(125), about 11.18.
      EXPECT_NEAR(screen.z, glm::dot(p - c.position, cam->gameObject().forward()), 1e-4f);
      ExpectNear(cam->screenToWorld(screen), p);
      Ray ray = cam->screenPointToRay(Vec2(screen));
      Vec3 toPoint = p - ray.origin;
      // Projects the point onto the ray's line; the projection equals the point only if the ray
      // passes through it. This needs a direction of length one.
      ExpectNear(ray.origin + ray.direction * glm::dot(toPoint, ray.direction), p);
      // The projection above comes out the same for a ray pointing backwards, so the direction
      // needs a check of its own.
      EXPECT_GT(glm::dot(ray.direction, cam->gameObject().forward()), 0);
    }
    Destroy(cam->gameObject());
    t.host().world().destructionPass();
  }
}

TEST_F(PhysicsTest, BadCameraSettingsAreRefusedAndLogged) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 1});
  // Each value breaks a limit: 180 is itself outside the allowed range, the near plane lies beyond
  // the far one, and a size of 0 would show nothing. The getters must still return the defaults.
  cam->setFieldOfView(180);
  cam->setClipPlanes(5, 1);
  cam->setOrthographicSize(0);
  EXPECT_EQ(cam->fieldOfView(), 60);
  EXPECT_EQ(cam->nearClip(), 0.3f);
  EXPECT_EQ(cam->orthographicSize(), 5);
  EXPECT_TRUE(t.logged("camera camera: the field of view must lie between 0 and 180 degrees, not 180"));
}

TEST_F(PhysicsTest, MainCameraIsTheFirstShownTaggedCameraAtEachCall) {
  EXPECT_EQ(MainCamera(), nullptr);
  // This object comes before every camera and has the right tag, so a search that stopped at the
  // tag would find no camera.
  GameObject taggedOnly = CreateObject("no camera here");
  taggedOnly.setTag(Camera::kMainTag);
  Camera* untagged = camera({0, 0, 0}, {0, 0, 1}, false, "Untagged");
  Camera* hidden = camera({0, 0, 0}, {0, 0, 1});
  Camera* second = camera({0, 0, 0}, {0, 0, 1});
  // The hidden camera was made before the second one, so it is passed over only while inactive and
  // comes first again once shown.
  hidden->gameObject().setActive(false);
  EXPECT_EQ(MainCamera(), second);
  hidden->gameObject().setActive(true);
  EXPECT_EQ(MainCamera(), hidden);
  hidden->gameObject().setTag("Untagged");
  untagged->gameObject().setTag(Camera::kMainTag);
  // Making order decides, not tagging order: this camera got its tag last but was made before the
  // others.
  EXPECT_EQ(MainCamera(), untagged);
  Destroy(untagged->gameObject());
  t.host().world().destructionPass();
  EXPECT_EQ(MainCamera(), second);
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestOfOverlappingColliders) {
  auto* plane = collider<PlaneCollider>("wall", {0, 0, 3});
  // A plane lies flat by default; the turn stands it upright across the ray.
  plane->gameObject().setLocalEulerAngles({-90, 0, 0});
  collider<BoxCollider>("box", {0, 0, 0});
  collider<SphereCollider>("ball", {0, 0, 0})->setRadius(1);  // around the box, made last
  const Ray ray{{0, 0, -10}, {0, 0, 1}};
  struct Step {
    const char* hide;
    const char* expected;
    float distance;
  };
  // From z = -10 the ball's front at -1 is 9 away, the box's face at -0.5 is 9.5 and the wall at 3
  // is 13. The steps add up: each hides the nearest object of the one before, so their order
  // matters.
  const Step steps[] = {{nullptr, "ball", 9}, {"ball", "box", 9.5f}, {"box", "wall", 13}};
  for (const Step& s : steps) {
    if (s.hide) FindObject(s.hide).setActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Raycast(ray, hit));
    EXPECT_EQ(hit.object.name(), s.expected);
    EXPECT_NEAR(hit.distance, s.distance, 1e-4f);
    ExpectNear(hit.point, ray.at(s.distance));
    EXPECT_EQ(hit.collider->gameObject(), hit.object);
  }
  FindObject("wall").setActive(false);
  RaycastHit hit;
  EXPECT_FALSE(Raycast(ray, hit));
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsWorldPoseAndScale) {
  GameObject parent = CreateObject("parent");
  parent.setLocalScale({2, 2, 2});
  parent.setLocalEulerAngles({0, 45, 0});
  auto* box = collider<BoxCollider>("diamond", {0, 0, 0});
  // With false the box keeps its local pose, so it takes on the parent's doubling and its 45
  // degree turn instead of staying as it was in the world.
  box->gameObject().setParent(parent, false);
  auto* ball = collider<SphereCollider>("stretched", {10, 0, 0});
  ball->gameObject().setLocalScale({1, 3, 1});
  struct Case {
    Vec3 origin;
    const char* expected;
    float hitZ;
  };
  // The turned box is 2 wide, so its corner reaches sqrt(2) = 1.414 along x and z. At x = 1.2 its
  // side is met at 1.2 - 1.414 = -0.214, and x = 1.5 passes it by. The ball stays round: the scale
  // of 3 on y alone gives it a radius of 1.5 along z too.
  const Case cases[] = {
      {{0, 0, -10}, "diamond", -std::sqrt(2.0f)},  // the corner of a doubled unit box turned 45 degrees
      {{1.2f, 0, -10}, "diamond", 1.2f - std::sqrt(2.0f)},
      {{1.5f, 0, -10}, nullptr, 0},
      {{10, 0, -10}, "stretched", -1.5f},  // radius 0.5 times the largest scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin.x);
    RaycastHit hit;
    bool hitSomething = Raycast({c.origin, {0, 0, 1}}, hit);
    ASSERT_EQ(hitSomething, c.expected != nullptr);
    if (!c.expected) continue;
    EXPECT_EQ(hit.object.name(), c.expected);
    EXPECT_NEAR(hit.point.z, c.hitZ, 1e-4f);
  }
}

TEST_F(PhysicsTest, RaysStartingInsideAVolumeSeeBeyondItAndTriggersAreHit) {
  // The ray starts at z = -10, within the ball (-13 to -7) and the box (-11 to -7). Their far
  // sides lie ahead of it, yet the first hit must be the trigger.
  collider<SphereCollider>("ball around the eye", {0, 0, -10})->setRadius(3);
  collider<BoxCollider>("box around the eye", {0, 0, -9})->setSize({4, 4, 4});
  auto* trigger = collider<BoxCollider>("trigger", {0, 0, 5});
  trigger->setTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(Raycast({{0, 0, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object.name(), "trigger");
  // Looking back, the ray leaves the box at -11 and the ball at -13, and neither way out counts as
  // a hit.
  EXPECT_FALSE(Raycast({{0, 0, -10}, {0, 0, -1}}, hit));  // nothing behind
}

TEST_F(PhysicsTest, PlanesAreBoundedByTheirSizeOrEndless) {
  auto* sized = collider<PlaneCollider>("tile", {0, 0, 0});
  sized->setSize({2, 4});
  // No size is set here, which leaves the plane endless; it catches the rays that miss the tile.
  collider<PlaneCollider>("ground", {0, -1, 0});
  struct Case {
    Vec3 origin, direction;
    const char* expected;
    float distance;
  };
  // The tile reaches 1 to each side along x and 2 along z, so x = 1.1 or z = 2.1 falls past it to
  // the ground at y = -1, 6 below the start. From y = -5 the ground is 4 away and comes before the
  // tile.
  const Case cases[] = {
      {{0.9f, 5, 1.9f}, {0, -1, 0}, "tile", 5}, {{1.1f, 5, 0}, {0, -1, 0}, "ground", 6},
      {{0, 5, 2.1f}, {0, -1, 0}, "ground", 6},  {{1000, 5, -1000}, {0, -1, 0}, "ground", 6},
      {{0, -5, 0}, {0, 1, 0}, "ground", 4},   // from below
      {{0, 0.5f, 0}, {1, 0, 0}, nullptr, 0},  // along the planes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    RaycastHit hit;
    ASSERT_EQ(Raycast({c.origin, c.direction}, hit), c.expected != nullptr);
    if (!c.expected) continue;
    EXPECT_EQ(hit.object.name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  }
}

TEST_F(PhysicsTest, SceneFilesSetShapesAndRefuseBadVectors) {
  t.writeScene("Shapes", R"({"objects":[
    {"name":"box","components":[{"type":"BoxCollider","size":[2,-4,6],"center":[0,1,0],"trigger":true}]},
    {"name":"cam","tag":"MainCamera","components":[{"type":"Camera","orthographic":true,"orthographicSize":2.5,"near":0}]}]})");
  t.loadScene("Shapes");
  auto* box = t.object("box").getComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  // A negative size is logged and used without its sign, unlike the near plane below, which is
  // refused outright.
  ExpectNear(box->size(), {2, 4, 6});
  ExpectNear(box->center(), {0, 1, 0});
  EXPECT_TRUE(box->trigger());
  EXPECT_TRUE(t.logged("BoxCollider on box: the size must not be negative, not -4"));
  Camera* cam = MainCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->orthographic());
  EXPECT_EQ(cam->orthographicSize(), 2.5f);
  EXPECT_EQ(cam->nearClip(), 0.3f);  // refused: logged, default kept
  EXPECT_TRUE(t.logged("camera cam: the clip planes need 0 < near < far, not near 0 and far 1000"));

  t.writeScene("Bad", R"({"objects":[{"name":"b","components":[{"type":"SphereCollider","center":[1,2]}]}]})");
  // A vector with two numbers instead of three makes the whole load fail, where the bad values
  // above were only logged.
  EXPECT_THROW(t.loadScene("Bad"), host::SceneFileError);
}

// Counts the taps its object receives.
class TapCounter : public Component {
 public:
  void OnTapped() override { ++taps; }
  int taps = 0;
};

class TapTest : public PhysicsTest {
 protected:
  TapTest() {
    camera({0, 0, -10}, {0, 0, 0});
    withCollider = collider<BoxCollider>("with", {0, 0, 0})->gameObject().addComponent<TapCounter>();
    bareChild = CreateObject("bare child").addComponent<TapCounter>();
    // The child sits exactly where its parent's box is, so a press there would show up in its
    // count if taps were passed down to children.
    bareChild->gameObject().setParent(withCollider->gameObject(), false);
    bare = CreateObject("bare").addComponent<TapCounter>();
    bare->gameObject().setPosition({2, 0, 0});
    t.step();
  }
  // Needs a main camera, as MainCamera's result is used without a check.
  Vec2 screenOf(Vec3 world) { return Vec2(MainCamera()->worldToScreen(world)); }
  // The press only reaches components during a step, so one is taken here; release does the same.
  void press(Vec2 at) {
    t.host().service<host::InputState>().pointerDown(at);
    t.step();
  }
  void release() {
    t.host().service<host::InputState>().pointerUp();
    t.step();
  }
  TapCounter* withCollider = nullptr;
  TapCounter* bareChild = nullptr;
  TapCounter* bare = nullptr;
};

TEST_F(TapTest, APressReachesOnlyTheObjectWhoseColliderItHits) {
  // The point is near the box's corner but inside its half size of 0.5.
  press(screenOf({0.4f, 0.4f, 0}));
  EXPECT_EQ(withCollider->taps, 1);
  EXPECT_EQ(bareChild->taps, 0);
  t.step(3);  // held: no new press
  EXPECT_EQ(withCollider->taps, 1);
  release();
  // At x = 2 the ray passes well clear of the box, so neither counter may change.
  press(screenOf({2, 0, 0}));  // over the object without a collider
  EXPECT_EQ(bare->taps, 0);
  EXPECT_EQ(withCollider->taps, 1);
}

TEST_F(TapTest, TouchZeroLandingTapsAndHiddenOrUnseenCollidersAreNotTapped) {
  // Worked out now because the last press happens without a main camera, when screenOf could not
  // be used.
  const Vec2 centre = screenOf({0, 0, 0});
  t.host().service<host::InputState>().touch(0, TouchPhase::Began, centre);
  t.step();
  EXPECT_EQ(withCollider->taps, 1);
  t.host().service<host::InputState>().touch(0, TouchPhase::Ended, centre);
  t.step();
  withCollider->gameObject().setActive(false);
  press(centre);
  // The release ends this press, so the one below is a new press and not a held one.
  release();
  // The box is shown again so that only the missing main camera can keep the last press from it.
  withCollider->gameObject().setActive(true);
  MainCamera()->gameObject().setTag("Untagged");  // no main camera: taps reach nothing
  press(centre);
  EXPECT_EQ(withCollider->taps, 1);
}

}  // namespace
}  // namespace fc
