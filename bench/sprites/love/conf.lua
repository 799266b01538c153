-- The sprite scene of scripts/bench-sprites: a 640x480 window without vertical sync; the other
-- settings are the library's defaults.
function love.conf(t)
  t.window.title = "sprites"
  t.window.width = 640
  t.window.height = 480
  t.window.vsync = 0
end
