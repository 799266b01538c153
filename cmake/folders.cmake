# The source folders, each with a CMakeLists.txt that makes its library or program, lowest layer
# first; the top CMakeLists.txt adds them, tests/CMakeLists.txt adds tests/<folder> for each that
# has tests, and the fuzz targets link their libraries. A folder below one of these that has no
# CMakeLists.txt of its own belongs to its parent's library (framework/core/api to framework/core).
# Link targets may name libraries of folders added later; the runner comes before the demo
# builder, whose packing library needs it.
set(HVN_FOLDERS
  sys/win
  sys/machine
  sys/pad
  sys/shell
  sys/dialog
  sys/xaudio2
  sys/dsound
  sys/mf
  sys/d3d11
  sys/d3dcompiler
  sys/speech
  sys/toast
  sys/steam
  sys/objdetect
  resources
  framework/core
  framework/math
  framework/media
  framework/graphics
  framework/audio
  framework/platform
  framework/font
  framework/script
  framework/entry
  QD
  QD/runtime
  QD/interpreter
  ruk
  shell
  tools/runner
  tools/demogame)
