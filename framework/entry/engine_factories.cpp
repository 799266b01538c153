// The engine holder's factories: one implementation per slot, in slot order.
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_asset.hpp"
#include "framework/core/engine/engine_console.hpp"
#include "framework/core/engine/engine_cpu.hpp"
#include "framework/core/engine/engine_effect.hpp"
#include "framework/core/engine/engine_license_manager.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/engine_network.hpp"
#include "framework/core/engine/engine_profiler.hpp"
#include "framework/core/engine/engine_system.hpp"
#include "framework/audio/audio_format.hpp"
#include "framework/audio/audio_null.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/audio/codec.hpp"
#include "framework/audio/fft.hpp"
#include "framework/audio/sound_font.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "framework/graphics/renderer2d_d3d11.hpp"
#include "framework/graphics/screen_capture.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/font/gui.hpp"
#include "framework/font/print.hpp"
#include "framework/font/sdf_font_engine.hpp"
#include "framework/media/image_format.hpp"
#include "framework/platform/clipboard.hpp"
#include "framework/platform/cursor.hpp"
#include "framework/platform/drag_drop.hpp"
#include "framework/platform/gamepad.hpp"
#include "framework/platform/keyboard.hpp"
#include "framework/platform/mouse.hpp"
#include "framework/platform/object_detection.hpp"
#include "framework/platform/text_input.hpp"
#include "framework/platform/text_to_speech.hpp"
#include "framework/platform/toast_notification.hpp"
#include "framework/platform/window.hpp"
#include "framework/platform/xinput.hpp"
#include "framework/script/script.hpp"

namespace hvn {

// These factories return a bare `new` object as its interface pointer and keep no copy of it, so
// the caller takes over its lifetime. Except in createAudio nothing is decided at run time, and a
// constructor that throws passes its exception to the caller.
IHalvernAsset* HalvernEngine::createAsset() { return new CAsset; }
IHalvernScript* HalvernEngine::createScript() { return new CScript; }
IHalvernPrint* HalvernEngine::createPrint() { return new CPrint; }
IHalvernEffect* HalvernEngine::createEffect() { return new CEffect; }
IHalvernGUI* HalvernEngine::createGUI() { return new CGUI; }
IHalvernSDFFont* HalvernEngine::createSDFFont() { return new CSDFFont; }
IHalvernFont* HalvernEngine::createFont() { return new CFont; }
IHalvernScreenCapture* HalvernEngine::createScreenCapture() { return new CScreenCapture; }
// Renderer, texture, shader and graphics name D3D11 classes as a group. Moving to another graphics
// API means changing these four together, since each function makes its choice separately and
// nothing here checks that they agree.
IHalvernRenderer2D* HalvernEngine::createRenderer2D() { return new CRenderer2D_D3D11; }
IHalvernTexture* HalvernEngine::createTexture() { return new CTexture_D3D11; }
IHalvernShader* HalvernEngine::createShader() { return new CShader_D3D11; }
IHalvernGraphics* HalvernEngine::createGraphics() { return new CGraphics_D3D11; }
IHalvernToastNotification* HalvernEngine::createToastNotification() { return new CToastNotification; }
IHalvernNetwork* HalvernEngine::createNetwork() { return new CNetwork; }
IHalvernFFT* HalvernEngine::createFFT() { return new CFFT; }
// The 2.8 mixer is always present on this platform (sys/xaudio2), so the 2.7 back-end is never
// chosen here; with no audio output the silent back-end takes over.
IHalvernAudio* HalvernEngine::createAudio() {
    // The device question is a member function, so a real back-end has to be built before it can
    // be asked.
    auto* audio = new CAudio_X28;
    // With a device, the object just tested is itself the result, so the back-end is constructed
    // only once.
    if (audio->hasAudioDevice()) return audio;
    // The rejected back-end has not been handed out, so it must be freed here or it would leak. It
    // is deleted through its concrete type, which `auto*` preserved.
    delete audio;
    // The caller gets an object on both paths and needs no null test for a machine without audio
    // output.
    return new CAudio_Null;
}
IHalvernSoundFont* HalvernEngine::createSoundFont() { return new CSoundFont; }
IHalvernAudioFormat* HalvernEngine::createAudioFormat() { return new CAudioFormat; }
IHalvernCodec* HalvernEngine::createCodec() { return new CCodec; }
IHalvernDragDrop* HalvernEngine::createDragDrop() { return new CDragDrop; }
IHalvernClipboard* HalvernEngine::createClipboard() { return new CClipboard; }
IHalvernTextToSpeech* HalvernEngine::createTextToSpeech() { return new CTextToSpeech; }
IHalvernTextInput* HalvernEngine::createTextInput() { return new CTextInput; }
IHalvernXInput* HalvernEngine::createXInput() { return new CXInput; }
IHalvernGamepad* HalvernEngine::createGamepad() { return new CGamepad; }
IHalvernMouse* HalvernEngine::createMouse() { return new CMouse; }
IHalvernKeyboard* HalvernEngine::createKeyboard() { return new CKeyboard; }
IHalvernCursor* HalvernEngine::createCursor() { return new CCursor; }
IHalvernConsole* HalvernEngine::createConsole() { return new CConsole; }
IHalvernWindow* HalvernEngine::createWindow() { return new CWindow; }
IHalvernObjectDetection* HalvernEngine::createObjectDetection() { return new CObjectDetection; }
IHalvernImageFormat* HalvernEngine::createImageFormat() { return new CImageFormat; }
IHalvernProfiler* HalvernEngine::createProfiler() { return new CProfiler; }
IHalvernCPU* HalvernEngine::createCPU() { return new CCPU; }
IHalvernSystem* HalvernEngine::createSystem() { return new CSystem; }
IHalvernLogger* HalvernEngine::createLogger() { return new CLogger; }
IHalvernLicenseManager* HalvernEngine::createLicenseManager() { return new CLicenseManager; }

// Fills a table of factory pointers and returns it by value, so a caller may replace entries in
// its own copy before starting the engine. Only the functions' addresses are taken: no subsystem
// is constructed here.
HalvernEngine::Factories HalvernEngine::DefaultFactories() {
    Factories factories;
// Of the three slot arguments only Name is used. It is pasted into both sides, so a slot named
// Audio gives `factories.createAudio = &HalvernEngine::createAudio;`.
#define HVN_DEFAULT_FACTORY(member, Name, Interface) factories.create##Name = &HalvernEngine::create##Name;
    // Expanding the shared slot list keeps the table in step with it. A slot added there needs a
    // matching create function in this group, or the build fails.
    HVN_ENGINE_SLOTS(HVN_DEFAULT_FACTORY)
#undef HVN_DEFAULT_FACTORY
    return factories;
}

} // namespace hvn
