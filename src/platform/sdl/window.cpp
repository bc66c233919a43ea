/*
 * Opens the SDL window and renderer and turns SDL events into engine input. The constructor stops
 * at the first failure and leaves a message in error_, so Ok() must be true before Attach, which
 * uses the fonts and object renderer created last. Each Poll first matches text input to the
 * keyboard focus, then handles the events WaitForEvent set aside, then drains SDL's queue, with
 * Handle translating every event. Pointer positions are passed on in window points counted from
 * the bottom left.
 */
#include "platform/sdl/window.h"

#include <cstdlib>

#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/log.h"

namespace ruvo::sdl {
namespace {

int TranslateKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return engine::kKeyBackspace;
    case SDLK_TAB:
      return engine::kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return engine::kKeyEnter;
    case SDLK_ESCAPE:
      return engine::kKeyEscape;
    case SDLK_SPACE:
      return engine::kKeySpace;
    case SDLK_LEFT:
      return engine::kKeyLeft;
    case SDLK_RIGHT:
      return engine::kKeyRight;
    case SDLK_UP:
      return engine::kKeyUp;
    case SDLK_DOWN:
      return engine::kKeyDown;
    case SDLK_HOME:
      return engine::kKeyHome;
    case SDLK_END:
      return engine::kKeyEnd;
    case SDLK_DELETE:
      return engine::kKeyDelete;
    default:
      break;
  }
  // SDL's keycodes for digits and letters are their ASCII values, so they pass unchanged: SDLK_a
  // gives 97. Any other key becomes kKeyNone, which Handle drops.
  if ((k >= '0' && k <= '9') || (k >= 'a' && k <= 'z')) return int(k);
  return engine::kKeyNone;
}

}  // namespace

SdlWindow::SdlWindow(const WindowOptions& o) {
  // SDL reads this while the video system starts, so it has to be set before SDL_InitSubSystem.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("cannot start the video system: ") + SDL_GetError() +
             " (no display? set DISPLAY, or run with --headless)";
    return;
  }
  // Without a display SDL falls back to drivers that show nothing; only take them when asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // Only the presence of the variable is tested, not its value.
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    error_ = "no display to open a window on (set DISPLAY or WAYLAND_DISPLAY, or run with --headless)";
    return;
  }
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  SDL_SetWindowMinimumSize(window_, 480, 320);
  Uint32 flags = o.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  // Vsync is requested only together with the accelerated renderer.
  if (o.vsync && !o.software) flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  // If the requested kind cannot be created, a software renderer without vsync is tried before
  // giving up, so drawing may not be paced by the display.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot create a renderer: ") + SDL_GetError();
    return;
  }
  // SDL applies this hint when a texture is created, so it must be set before the first one is
  // made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  fonts_ = std::make_unique<FontLibrary>();
  objectRenderer_ = std::make_unique<SdlRenderer>(renderer_, *fonts_);
  UpdateScreen();
}

SdlWindow::~SdlWindow() {
  // The object renderer was built on fonts_ and renderer_, so it goes first, and the SDL renderer
  // goes before its window. The null checks cover a constructor that returned early.
  objectRenderer_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Hands out raw pointers to this window and to parts it owns, so Detach must run before the window
// is destroyed. If the fonts failed to load, the text measurer is left as it was.
void SdlWindow::Attach(engine::Engine& engine) {
  engine.SetInputSource(this);
  engine.SetRenderer(objectRenderer_.get());
  if (fonts_->Ok()) canvas::SetTextMeasurer(fonts_.get());
}

void SdlWindow::Detach(engine::Engine& engine) {
  engine.SetInputSource(nullptr);
  engine.SetRenderer(nullptr);
  canvas::SetTextMeasurer(nullptr);
}

void SdlWindow::UpdateScreen() {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  // Without a usable size the last one stays in force, and the division below never sees a zero
  // width.
  if (w <= 0 || h <= 0) return;
  // The third value is pixels per point: 2560 pixels across a 1280-point window give 2.
  canvas::Screen::SetSize(float(w), float(h), float(pw) / float(w));
}

bool SdlWindow::WaitForEvent(int timeoutMs) {
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, timeoutMs)) return false;
  // Waiting has already taken the event off SDL's queue, so it would be lost if not stored for the
  // next Poll.
  waited_.push_back(e);
  return true;
}

void SdlWindow::PushPointer(engine::Engine& engine, engine::PointerEvent::Type type, float x, float y, int id,
                            engine::Vec2 wheel) {
  engine::PointerEvent p;
  p.type = type;
  // With a height of 720, an SDL y of 100 becomes 620.
  p.position = {x, canvas::Screen::Get().height - y};  // SDL counts from the top
  p.pointerId = id;
  p.wheel = wheel;
  engine.GetInput().PushPointer(p);
}

void SdlWindow::Poll(engine::Engine& engine) {
  // Text input follows the keyboard focus, so the on-screen keyboard / IME opens only for a field.
  const bool wantText = canvas::EventSystem::Current() && canvas::EventSystem::Current()->Focused();
  // SDL is told only when the focus state changes, not on every poll.
  if (wantText != textInput_) {
    textInput_ = wantText;
    if (wantText)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  // These events were taken before anything still queued, so handling them first keeps the order
  // of arrival. The exchange empties the list, so none is handled twice.
  for (const SDL_Event& e : std::exchange(waited_, {}))
    Handle(engine, e);
  SDL_Event e;
  while (SDL_PollEvent(&e))
    Handle(engine, e);
}

void SdlWindow::Handle(engine::Engine& engine, const SDL_Event& e) {
  using T = engine::PointerEvent::Type;
  const auto& screen = canvas::Screen::Get();
  switch (e.type) {
    case SDL_QUIT:
      engine.Quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          UpdateScreen();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // The flag makes repeated minimise events pause once, and keeps a plain "shown" event
          // from resuming an application that was not minimised.
          if (!minimized_) engine.SetApplicationPaused(true);
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          if (minimized_) engine.SetApplicationPaused(false);
          minimized_ = false;
          UpdateScreen();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // Remembered because the wheel case below sends its event at the last mouse position.
      mouseX_ = float(e.motion.x), mouseY_ = float(e.motion.y);
      PushPointer(engine, T::Move, mouseX_, mouseY_, 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseX_ = float(e.button.x), mouseY_ = float(e.button.y);
      PushPointer(engine, e.type == SDL_MOUSEBUTTONDOWN ? T::Down : T::Up, mouseX_, mouseY_, 0);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      PushPointer(engine, T::Wheel, mouseX_, mouseY_, 0, {e.wheel.preciseX, e.wheel.preciseY});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const T type = e.type == SDL_FINGERDOWN ? T::Down : e.type == SDL_FINGERUP ? T::Up : T::Move;
      // Finger coordinates run from 0 to 1 across the window, so 0.5 at a width of 1280 is 640.
      // The id is shifted by one because 0 is the mouse: finger 7 becomes pointer 8.
      PushPointer(engine, type, e.tfinger.x * screen.width, e.tfinger.y * screen.height,
                  1 + int(e.tfinger.fingerId % 1000));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode k = e.key.keysym.sym;
      // Back fires on release, so holding the key down does not repeat it. Escape still goes on to
      // be pushed as an ordinary key as well.
      if (e.type == SDL_KEYUP && (k == SDLK_ESCAPE || k == SDLK_AC_BACK)) engine.GetInput().PressBack();
      // Paste into the focused field.
      if (e.type == SDL_KEYDOWN && k == SDLK_v && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) && textInput_) {
        if (char* clip = SDL_GetClipboardText()) {
          std::string text = clip;
          SDL_free(clip);
          // Line breaks are removed, so "ab\ncd" is pasted as "abcd".
          std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
          engine.GetInput().PushText(text);
        }
        // Leaves before TranslateKey, so the key press that pastes is not also pushed as a "v".
        break;
      }
      const int key = TranslateKey(k);
      // Key-downs repeated by a held key are pushed too, each as another press.
      if (key != engine::kKeyNone) engine.GetInput().PushKey({key, e.type == SDL_KEYDOWN});
      break;
    }
    case SDL_TEXTINPUT:
      engine.GetInput().PushText(e.text.text);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      engine.SetApplicationPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      engine.SetApplicationPaused(false);
      break;
    default:
      break;
  }
}

}  // namespace ruvo::sdl
