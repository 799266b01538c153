#pragma once
// The engine holder's 37 subsystem slots, named once. The list order is the index order, which is
// also the order of creation and of destruction.
//
// X(member, Name, Interface): the holder gets `Interface* m_member`, `getName()` and the factory
// `createName()`.

#define HVN_ENGINE_SLOTS(X)                                   \
    X(asset, Asset, IHalvernAsset)                            \
    X(script, Script, IHalvernScript)                         \
    X(print, Print, IHalvernPrint)                            \
    X(effect, Effect, IHalvernEffect)                         \
    X(gui, GUI, IHalvernGUI)                                  \
    X(sdfFont, SDFFont, IHalvernSDFFont)                      \
    X(font, Font, IHalvernFont)                               \
    X(screenCapture, ScreenCapture, IHalvernScreenCapture)    \
    X(renderer2D, Renderer2D, IHalvernRenderer2D)             \
    X(texture, Texture, IHalvernTexture)                      \
    X(shader, Shader, IHalvernShader)                         \
    X(graphics, Graphics, IHalvernGraphics)                   \
    X(toastNotification, ToastNotification, IHalvernToastNotification) \
    X(network, Network, IHalvernNetwork)                      \
    X(fft, FFT, IHalvernFFT)                                  \
    X(audio, Audio, IHalvernAudio)                            \
    X(soundFont, SoundFont, IHalvernSoundFont)                \
    X(audioFormat, AudioFormat, IHalvernAudioFormat)          \
    X(codec, Codec, IHalvernCodec)                            \
    X(dragDrop, DragDrop, IHalvernDragDrop)                   \
    X(clipboard, Clipboard, IHalvernClipboard)                \
    X(textToSpeech, TextToSpeech, IHalvernTextToSpeech)       \
    X(textInput, TextInput, IHalvernTextInput)                \
    X(xinput, XInput, IHalvernXInput)                         \
    X(gamepad, Gamepad, IHalvernGamepad)                      \
    X(mouse, Mouse, IHalvernMouse)                            \
    X(keyboard, Keyboard, IHalvernKeyboard)                   \
    X(cursor, Cursor, IHalvernCursor)                         \
    X(console, Console, IHalvernConsole)                      \
    X(window, Window, IHalvernWindow)                         \
    X(objectDetection, ObjectDetection, IHalvernObjectDetection) \
    X(imageFormat, ImageFormat, IHalvernImageFormat)          \
    X(profiler, Profiler, IHalvernProfiler)                   \
    X(cpu, CPU, IHalvernCPU)                                  \
    X(system, System, IHalvernSystem)                         \
    X(logger, Logger, IHalvernLogger)                         \
    X(licenseManager, LicenseManager, IHalvernLicenseManager)
