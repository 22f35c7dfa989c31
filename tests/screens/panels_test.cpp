// Panel switches: UiMove's toggles and its VR switch, ActiveOrUnactive's panels. Shown means the
// object's own flag; the order of the switches is seen by components that react to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/active_or_unactive.h"
#include "screens/ui_move.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Runs the panel components on one scene whose objects carry a PanelWatch, which reports through
// g_switches into the fixture's list. The tests can therefore check the order of switches, and
// that a needless one did not happen, besides the final flags. The pointer is set only once the
// scene has loaded, so loading adds no entries, and it is reset before the list is destroyed.
// Tests call the components directly and step no frames, so each effect has to be there when the
// call returns.
std::vector<std::string>* g_switches = nullptr;

// Notes each time its object is shown or hidden, as "name+" and "name-".
class PanelWatch : public Component {
 public:
  void OnEnabled() override { note("+"); }
  void OnDisabled() override { note("-"); }

 private:
  void note(const char* sign) {
    // The pointer is null while the scene loads and while the host is torn down; the watchers stay
    // silent then.
    if (g_switches) g_switches->push_back(gameObject().name() + sign);
  }
};

class PanelsTest : public ::testing::Test {
 protected:
  PanelsTest() {
    // The scene names this type, so it has to be registered before loadScene.
    RegisterComponent<PanelWatch>("PanelWatch");
    // VrPlan and VrPlane are two separate objects. Unset carries both components with no panel
    // assigned, and Inner has its own flag on beneath a hidden parent.
    t.writeScene("Screens", R"({"objects":[
      {"name":"Ui","components":[{"type":"UiMove","VRGame":"Canvas/VRGame"},
        {"type":"ActiveOrUnactive","VrPlane":"Canvas/VrPlane","ARPlane":"Canvas/ARPlane","PicturePlane":"Canvas/Picture"}]},
      {"name":"Unset","components":[{"type":"UiMove"},{"type":"ActiveOrUnactive"}]},
      {"name":"Canvas","children":[
        {"name":"VRGame","components":[{"type":"PanelWatch"}]},
        {"name":"VrPlan","active":false,"components":[{"type":"PanelWatch"}]},
        {"name":"VrPlane","active":false,"components":[{"type":"PanelWatch"}]},
        {"name":"ARPlane","components":[{"type":"PanelWatch"}]},
        {"name":"Picture","components":[{"type":"PanelWatch"}]},
        {"name":"Panel","components":[{"type":"PanelWatch"}]},
        {"name":"Closed","active":false,"children":[{"name":"Inner","components":[{"type":"PanelWatch"}]}]}]}]})");
    t.loadScene("Screens");
    ui = t.object("Ui").getComponent<UiMove>();
    panels = t.object("Ui").getComponent<ActiveOrUnactive>();
    g_switches = &switches;
  }
  // Members are destroyed in reverse order, the list before the host, so a watcher reacting to the
  // host's teardown must no longer find the list.
  ~PanelsTest() override { g_switches = nullptr; }
  GameObject at(const char* name) { return t.object(std::string("Canvas/") + name); }
  bool shown(const char* name) { return at(name).activeSelf(); }
  using Switches = std::vector<std::string>;

  testing::TestHost t;
  Switches switches;
  UiMove* ui = nullptr;
  ActiveOrUnactive* panels = nullptr;
};

TEST_F(PanelsTest, ActiveOrNotTwiceLeavesAnObjectAsItWas) {
  for (const char* name : {"Panel", "VrPlan", "Closed/Inner"}) {
    SCOPED_TRACE(name);
    const bool before = at(name).activeSelf();
    ui->ActiveOrNot(at(name));
    EXPECT_EQ(at(name).activeSelf(), !before);
    ui->ActiveOrNot(at(name));
    EXPECT_EQ(at(name).activeSelf(), before);
  }
  // Closed/Inner flips its own flag twice but adds no entry, because its hidden parent keeps it
  // from being shown.
  EXPECT_EQ(switches, (Switches{"Panel-", "Panel+", "VrPlan+", "VrPlan-"}));
}

TEST_F(PanelsTest, UnActiveHidesAShownObjectEvenUnderAHiddenParentAndLeavesAHiddenOneAlone) {
  ui->UnActive(at("VrPlan"));
  EXPECT_FALSE(shown("VrPlan"));
  ui->UnActive(at("Closed/Inner"));
  EXPECT_FALSE(at("Closed/Inner").activeSelf());
  ui->UnActive(at("Panel"));
  ui->UnActive(at("Panel"));
  EXPECT_FALSE(shown("Panel"));
  // One entry only: hiding VrPlan, which is hidden already, or Panel a second time notifies
  // nobody.
  EXPECT_EQ(switches, (Switches{"Panel-"}));
}

TEST_F(PanelsTest, ActiveArVrFollowsVRGamesFlagAloneInTheTablesOrder) {
  ui->ActiveArVr(at("VrPlan"));  // VRGame shown, VrPlan hidden: both end hidden
  EXPECT_FALSE(shown("VRGame"));
  EXPECT_FALSE(shown("VrPlan"));
  EXPECT_EQ(switches, (Switches{"VRGame-"}));

  at("VrPlan").setActive(true);
  switches.clear();
  ui->ActiveArVr(at("VrPlan"));  // VRGame hidden, VrPlan shown: both end shown
  EXPECT_TRUE(shown("VRGame"));
  EXPECT_TRUE(shown("VrPlan"));
  EXPECT_EQ(switches, (Switches{"VRGame+"}));

  at("VrPlan").setActive(false);
  at("VRGame").setActive(false);
  // Drops the entries made by the setActive calls of the setup, so that only the calls under test
  // are compared.
  switches.clear();
  ui->ActiveArVr(at("VrPlan"));
  ui->ActiveArVr(at("VrPlan"));
  // From both hidden, the first call shows VrPlan before VRGame and the second hides VRGame before
  // VrPlan. Swapping either pair would leave the same flags but fail here.
  EXPECT_EQ(switches, (Switches{"VrPlan+", "VRGame+", "VRGame-", "VrPlan-"}));
}

TEST_F(PanelsTest, OpenVRAndCloseVRSwapThePanelsAndClosePictureOnlyHides) {
  panels->OpenVR();
  EXPECT_TRUE(shown("VrPlane"));
  EXPECT_FALSE(shown("ARPlane"));
  panels->OpenVR();
  panels->CloseVR();
  EXPECT_FALSE(shown("VrPlane"));
  EXPECT_TRUE(shown("ARPlane"));
  panels->ClosePicture();
  panels->ClosePicture();
  EXPECT_FALSE(shown("Picture"));
  // The second OpenVR and the second ClosePicture add nothing, and both swaps switch VrPlane
  // before ARPlane.
  EXPECT_EQ(switches, (Switches{"VrPlane+", "ARPlane-", "VrPlane-", "ARPlane+", "Picture-"}));
}

TEST_F(PanelsTest, UnsetPanelsAreNamedInTheLogAndTheOthersStillSwitch) {
  GameObject unset = t.object("Unset");
  unset.getComponent<UiMove>()->ActiveArVr(at("VrPlan"));
  EXPECT_FALSE(shown("VrPlan"));
  EXPECT_TRUE(t.logged("UiMove on Unset: VRGame is not set"));
  auto* bare = unset.getComponent<ActiveOrUnactive>();
  // Only this one panel is assigned, so OpenVR has one panel to show and one to report as unset.
  bare->VrPlane = at("VrPlane");
  bare->OpenVR();
  EXPECT_TRUE(shown("VrPlane"));
  EXPECT_TRUE(t.logged("ActiveOrUnactive on Unset: ARPlane is not set"));
  bare->ClosePicture();
  EXPECT_TRUE(t.logged("ActiveOrUnactive on Unset: PicturePlane is not set"));
}

}  // namespace
}  // namespace fc
