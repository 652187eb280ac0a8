// The player's part of the "Endless" scene on a whole game engine, driven through the same
// device and pointer input a player gives, and the autoplayer's runs.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Autoplayer.h"
#include "cosmetics/BackgroundSound.h"
#include "cosmetics/CosmeticManager.h"
#include "cosmetics/CosmeticSwitcher.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Video.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fingers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchStandIn.h"
#include "player/ClearOfRobot.h"
#include "player/MovementScript.h"
#include "run/GameManager.h"
#include "run/HeartDisplay.h"
#include "run/InvincibilityFrame.h"
#include "scenes/Game.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {
namespace {

// Loads the "Endless" scene on a headless game, feeds it device readings, pointer events or direct
// hits, and checks what the robot, the controls, the camera and the run's counters show
// afterwards. A test writes its preferences first, then calls Load, and only then looks objects
// up, since these belong to the loaded scene. Input takes effect as frames are run, so the checks
// on movement, jumps and fading come after Frame or Frames. Counters are read from the one
// GameManager instance, which some tests also change directly to reach a state without playing up
// to it.
class EndlessSceneTest : public GameFixture {
 protected:
  // The fixed seed keeps seeded randomness the same from launch to launch, so position and count
  // checks do not depend on luck.
  EndlessSceneTest() : GameFixture({.tutorialPlayed = true, .diedBefore = true, .seed = 1}) {}

  // Preferences that choose a skin, a background or a control method have to be stored before this
  // call. The frame run after the load lets the new objects have their first update before a test
  // reads them.
  void Load() {
    ASSERT_TRUE(GameWorld::Load("Endless"));
    Frame();
  }
  // The result is in screen pixels, the space that both the pointer events and the camera's
  // ScreenToWorldPoint take. A rect at x 100 with width 80 gives 140.
  platform::Vec2 CentreOf(const std::string& path) const {
    platform::Rect r = At(path)->GetComponent<platform::RectTransform>()->PixelRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  platform::EventSystem& Events() { return *events; }
  platform::GameObject* Robot() const { return engine.FindWithTag("Player"); }
};

// Ends in a slash so that a control's name can be appended directly to form its path.
const std::string kControls = "Canvas/RunInterface/Controls/";

TEST_F(EndlessSceneTest, EquippedCosmeticsAreOnTheRobotAndTheBackdrop) {
  engine.prefs().WriteInt("equippedSkin", 1);
  engine.prefs().WriteInt("equippedBackground", 1);
  Load();
  platform::GameObject* robot = Robot();
  ASSERT_NE(robot, nullptr);
  auto* switcher = robot->GetComponent<CosmeticSwitcher>();
  ASSERT_NE(switcher->cosmeticItem, nullptr);
  EXPECT_EQ(switcher->cosmeticItem->AnimationName(), "robot");
  EXPECT_EQ(robot->GetComponent<platform::Animator>()->CurrentStateName(), "robot");
  // The mask has to carry the same sprite as the skin, or what it cuts out would keep another
  // skin's outline.
  EXPECT_EQ(robot->GetComponent<platform::SpriteMask>()->sprite->name, "robot");
  EXPECT_NE(robot->GetComponent<InvincibilityFrame>(), nullptr);

  auto* skins = engine.FindWithTag("SkinManager")->GetComponent<CosmeticManager>();
  auto* backgrounds = engine.FindWithTag("BackgroundManager")->GetComponent<CosmeticManager>();
  EXPECT_EQ(skins->cosmetics.size(), 8u);
  EXPECT_EQ(backgrounds->cosmetics.size(), 4u);
  // The names pair up by number: Scenery1 must show lab_scenery1, and so on to 3, so a swapped
  // pair fails as well as a missing one.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(
        engine.Find("Scenery" + std::to_string(i))->GetComponent<platform::SpriteRenderer>()->sprite->name,
        "lab_scenery" + std::to_string(i));
  }
  // Both tracks are made off the frames, so without this wait the clip checks below would depend
  // on timing.
  for (const char* name : {"BackgroundMusic", "AmbientSound"})
    engine.Find(name)->GetComponent<BackgroundSound>()->WaitForTheTrack();
  auto* music = engine.Find("BackgroundMusic")->GetComponent<platform::AudioSource>();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->Clip()->name, "music_lab");
  EXPECT_EQ(engine.Find("AmbientSound")->GetComponent<platform::AudioSource>()->Clip()->name, "ambient_lab");
  auto* video = engine.Find("Backdrop")->GetComponent<platform::VideoPlayer>();
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_EQ(video->Clip()->name, "lab_video");
}

// The music renders off the frames: whether it is there by the first frame's end or not, a pause
// in between holds it, and the next start finds it in the store without rendering it again.
TEST_F(EndlessSceneTest, MusicArrivingAfterThePauseStartsHeld) {
  Load();
  auto* track = engine.Find("BackgroundMusic")->GetComponent<BackgroundSound>();
  auto* music = engine.Find("BackgroundMusic")->GetComponent<platform::AudioSource>();
  // Pausing comes before the wait on purpose: the track may not have arrived yet, and the pause
  // must still hold once it does.
  track->Pause();
  track->WaitForTheTrack();
  Frame();
  ASSERT_NE(music->Clip(), nullptr);
  EXPECT_EQ(music->Clip()->name, "music_bg");
  EXPECT_TRUE(music->IsPaused());
  track->UnPause();
  EXPECT_TRUE(music->IsPlaying());
  // Compares pointers, not names: the store must hold the very clip that is playing, not a second
  // rendering of it.
  EXPECT_EQ(engine.resources.Loaded<platform::AudioClip>("music_bg"), music->Clip())
      << "kept for later loads";
}

TEST_F(EndlessSceneTest, InterfaceShowsThreeHeartsTheHealthAndTheTiltMethodByDefault) {
  Load();
  auto* hearts = At("Canvas/RunInterface/Hearts")->GetComponent<HeartDisplay>();
  // There are five slots whatever the health. With health 3, index 2 is the last full heart and
  // index 3 the first hidden one, so these two checks pin the boundary.
  ASSERT_EQ(hearts->hearts.size(), 5u);
  EXPECT_EQ(hearts->hearts[2]->sprite, "heart_full");
  EXPECT_EQ(hearts->hearts[3]->sprite, "heart_invisible");
  EXPECT_EQ(At("Canvas/RunInterface/HealthText")->GetComponent<platform::Text>()->text, "Health: 3");
  // No control method was stored by this test, so this is the default; the tests below store 1 for
  // the joystick and 2 for the pad.
  EXPECT_TRUE(At(kControls + "TiltControl")->ActiveSelf());
  EXPECT_FALSE(At(kControls + "LeftControls/JoystickControl")->ActiveSelf());
  EXPECT_FALSE(At(kControls + "LeftControls/DpadControl")->ActiveSelf());
  // The controls take the stored opacity and size.
  EXPECT_FLOAT_EQ(At(kControls + "RightButtons/JumpButton")->GetComponent<platform::Image>()->color.a, 0.5f);
}

TEST_F(EndlessSceneTest, TiltingThePhoneMovesTheRobot) {
  Load();
  // The reading stays set, so one call tilts the phone for all 30 frames. The x part is the
  // sideways tilt, and positive means right.
  engine.Service<platform::InputSystem>()->First<platform::Accelerometer>()->SetAcceleration(
      {0.3f, 0.0f, -1.0f});
  const float x0 = Robot()->transform.Position().x;
  Frames(30);
  EXPECT_GT(Robot()->transform.Position().x, x0 + 0.2f);
  EXPECT_EQ(Robot()->transform.localScale.x, 1.0f);
}

TEST_F(EndlessSceneTest, HeldLeftPadMovesTheRobotLeftUntilReleased) {
  engine.prefs().WriteInt("controlMethod", 2);
  Load();
  const float x0 = Robot()->transform.Position().x;
  platform::Vec2 pad = CentreOf(kControls + "LeftControls/DpadControl/LeftButton");
  // The pointer id ties the press to its release: PointerUp below has to pass the same 3 for the
  // pad to be let go.
  Events().PointerDown(pad, 3);
  Frames(30);
  const float x1 = Robot()->transform.Position().x;
  EXPECT_LT(x1, x0 - 0.2f);
  EXPECT_EQ(Robot()->transform.localScale.x, -1.0f);
  Events().PointerUp(pad, 3);
  Frames(2);
  // Exactly zero can be expected because movement sets the horizontal velocity straight from the
  // input, so nothing is left to slide once the input is 0.
  EXPECT_EQ(Robot()->GetComponent<platform::Rigidbody2D>()->Velocity().x, 0.0f);
}

TEST_F(EndlessSceneTest, DraggingTheJoystickMovesTheRobotRight) {
  engine.prefs().WriteInt("controlMethod", 1);
  Load();
  const float x0 = Robot()->transform.Position().x;
  platform::Vec2 centre = CentreOf(kControls + "LeftControls/JoystickControl");
  // The press has to land on the joystick before the move, so that the drag belongs to it. The
  // pointer is never lifted, which keeps the stick deflected through the 30 frames.
  Events().PointerDown(centre, 4);
  Events().PointerMove({centre.x + 80.0f, centre.y}, 4);
  Frames(30);
  EXPECT_GT(Robot()->transform.Position().x, x0 + 0.2f);
}

TEST_F(EndlessSceneTest, JumpButtonJumpsAndWipeButtonSpendsAWipe) {
  Load();
  Frames(30);  // settle on the floor
  platform::Vec2 jump = CentreOf(kControls + "RightButtons/JumpButton");
  // Press and release both come before the next frame, so a tap shorter than a frame must still
  // jump, and count once rather than once for each event.
  Events().PointerDown(jump, 5);
  Events().PointerUp(jump, 5);
  Frame();
  GameManager* m = GameManager::Instance();
  EXPECT_EQ(m->jumps, 1);
  EXPECT_GT(Robot()->GetComponent<platform::Rigidbody2D>()->Velocity().y, 0.0f);
  platform::Vec2 wipe = CentreOf(kControls + "RightButtons/WipeButton");
  Events().PointerDown(wipe, 5);
  Events().PointerUp(wipe, 5);
  Frame();
  // A run starts with 3 wipes, as the untouched count in the next test shows, so one spent leaves
  // 2.
  EXPECT_EQ(m->wipes, 2);
}

// The desktop's jump key touches the scene's jump button, and only that one: one jump, no wipe.
TEST_F(EndlessSceneTest, TheJumpKeyTouchesTheJumpButtonAsAFingerWould) {
  Load();
  Frames(30);
  platform::TouchStandIns keys;
  // Press reports whether it found something to touch; without that the counts below would say
  // nothing about the key.
  ASSERT_TRUE(keys.Press(engine, Events(), "jump"));
  Frame();
  keys.Release(Events(), "jump");
  Frame();
  GameManager* m = GameManager::Instance();
  EXPECT_EQ(m->jumps, 1);
  EXPECT_EQ(m->wipes, 3);
}

// The buttons fade while the robot is under them and come back when it leaves; the wipe
// button goes dim with the last wipe.
TEST_F(EndlessSceneTest, ControlsClearTheRobotAndTheWipeButtonDimsAtNoWipes) {
  Load();
  platform::GameObject* right = At(kControls + "RightButtons");
  auto* group = right->GetComponent<platform::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  const platform::Vec2 start = Robot()->transform.Position();
  // The group's centre is in pixels while the robot lives in world units, so the camera converts
  // it before the robot is put there.
  const platform::Vec2 under =
      platform::Camera::Main()->ScreenToWorldPoint(CentreOf(kControls + "RightButtons"));
  Robot()->transform.SetPosition(under);
  Frame();
  EXPECT_FLOAT_EQ(group->alpha, ClearOfRobot::kGhost);
  // Only the group over the robot fades; the one on the other side must stay fully visible.
  EXPECT_FLOAT_EQ(At(kControls + "LeftControls")->GetComponent<platform::CanvasGroup>()->alpha, 1.0f);
  Robot()->transform.SetPosition(start);
  Frame();
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);

  auto* wipe = At(kControls + "RightButtons/WipeButton")->GetComponent<platform::Button>();
  EXPECT_TRUE(wipe->interactable);
  // Set directly rather than by pressing the button three times. Going back to 1 afterwards shows
  // that the button follows the count and does not stay dim once it has run out.
  GameManager::Instance()->wipes = 0;
  Frame();
  EXPECT_FALSE(wipe->interactable);
  GameManager::Instance()->wipes = 1;
  Frame();
  EXPECT_TRUE(wipe->interactable);
}

// On a desktop played with keys or a pad the buttons only hide the floor: they fade to nearly
// nothing while one of those was the last device used, and a touch or a click brings them back.
TEST_F(EndlessSceneTest, ControlsStepAsideWhileKeysOrAPadAreInUse) {
  Load();
  platform::CanvasGroup* groups[] = {At(kControls + "RightButtons")->GetComponent<platform::CanvasGroup>(),
                                     At(kControls + "LeftControls")->GetComponent<platform::CanvasGroup>()};
  // Reads both groups afresh at each call, so one comparison covers the pair and a failure prints
  // both values.
  auto alphas = [&] { return std::vector<float>{groups[0]->alpha, groups[1]->alpha}; };
  const std::vector<float> shown{1.0f, 1.0f}, away{ClearOfRobot::kAway, ClearOfRobot::kAway};
  Robot()->transform.SetPosition({1.2f, Robot()->transform.Position().y});  // under neither group
  Frame();
  EXPECT_EQ(alphas(), shown) << "nothing used yet";
  // The devices alternate from here between ones that hide the controls and ones that show them,
  // so each check needs a real change and cannot pass on the state left by the step before.
  Tap("<Keyboard>/space");  // a key that moves nothing in a run
  Frame();
  EXPECT_EQ(alphas(), away) << "a key";
  platform::DeliverFinger(engine, 0, platform::TouchPhase::Began, {540, 1500});
  Frame();
  platform::DeliverFinger(engine, 0, platform::TouchPhase::Ended, {540, 1500});
  Frame();
  EXPECT_EQ(alphas(), shown) << "a touch";
  // The pad has to be connected before its button can be tapped.
  input->AddGamepad(platform::GamepadType::XInput, "pad");
  Tap("<Gamepad>/buttonEast");
  Frame();
  EXPECT_EQ(alphas(), away) << "a pad";
  Tap("<Mouse>/leftButton");
  Frame();
  EXPECT_EQ(alphas(), shown) << "a click";
}

TEST_F(EndlessSceneTest, DamageFlashesTheScreenAndShowsTheSkinShapedGlow) {
  Load();
  GameManager::Instance()->HealthSystem().TakeDamage(1);
  // Checked without running a frame: the glow and the vignette's flash appear within the
  // TakeDamage call itself.
  EXPECT_TRUE(Robot()->FindChild("InvincibleGlow")->ActiveSelf());
  // A flash is a child object of the vignette, so one hit adds one child, and an empty list later
  // means the flash removed itself.
  EXPECT_EQ(At("Canvas/RunInterface/DamageVignette")->Children().size(), 1u);
  engine.Advance(3.1, 120);
  EXPECT_FALSE(Robot()->FindChild("InvincibleGlow")->ActiveSelf());
  EXPECT_TRUE(At("Canvas/RunInterface/DamageVignette")->Children().empty());
}

// A hit reads at once and is over quickly: the robot and its glow flash red and the view jolts,
// and within a third of a second both are back as they were.
TEST_F(EndlessSceneTest, AHitFlashesTheRobotRedAndJoltsTheView) {
  Load();
  Frames(10);
  platform::GameObject* camera = engine.FindWithTag("MainCamera");
  const platform::Vec2 rest = camera->transform.Position();
  auto* skin = Robot()->GetComponent<platform::SpriteRenderer>();
  auto* glow = Robot()->FindChild("InvincibleGlow")->GetComponent<platform::SpriteRenderer>();
  // Kept from before the hit, because the flash may change the colour but not the skin's own
  // transparency, which has to survive both the flash and the return to white.
  const float skinAlpha = skin->color.a;

  GameManager::Instance()->HealthSystem().TakeDamage(1);
  for (const platform::SpriteRenderer* r : {skin, glow}) {
    EXPECT_GT(r->color.r, 0.9f);
    EXPECT_LT(r->color.g, 0.5f);
    EXPECT_LT(r->color.b, 0.5f);
  }
  EXPECT_EQ(skin->color.a, skinAlpha);
  float jolt = 0.0f;
  for (int i = 0; i < 40; ++i) {
    Frame();
    // Keeps the largest distance from rest over the frames, since the view moves back during the
    // loop and a single sample could catch it near the middle.
    jolt = std::max(jolt, (camera->transform.Position() - rest).Length());
  }
  EXPECT_GT(jolt, 0.25f);
  // An exact comparison: the camera must land on its old position, or small leftovers would add up
  // over many hits.
  EXPECT_EQ(camera->transform.Position(), rest);
  EXPECT_EQ(skin->color, (platform::Color{1.0f, 1.0f, 1.0f, skinAlpha}));
  EXPECT_EQ(glow->color.r, 1.0f);
}

}  // namespace
}  // namespace sparkbot::test
