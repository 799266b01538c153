-- N textured 16x16 sprites moving at random, alpha-blended, through one SpriteBatch refilled every
-- frame: the same scene as bench/sprites/hvn_sprites.cpp.
--   love bench/sprites/love <sprites> <seconds> [msaa]
-- msaa: the sprites go into a 4x multisampled canvas that is then drawn into the window each
-- frame, the work our scene does.
-- Prints "first-frame" after the first presented frame; then, after one second of warm-up, counts
-- the frames presented in <seconds> seconds and prints "fps <rate>". 0 seconds: stop after the
-- first frame. BENCH_FRAMES=K in the environment: K frames after the first, no clock, then stop.
local W, H, S = 640, 480, 16
local MAX_SPRITES, MAX_SECONDS, WARM_UP = 10000000, 600, 1.0

local function count(text, max)
  local n = tonumber(text)
  if not n or n ~= math.floor(n) or n < 0 or n > max then
    error("usage: love <dir> <sprites 0-" .. MAX_SPRITES .. "> <seconds 0-" .. MAX_SECONDS .. ">")
  end
  return n
end

-- A soft disc: the same picture the other programs make.
local function spriteImage()
  local data = love.image.newImageData(S, S)
  data:mapPixel(function(x, y)
    local dx, dy = x + 0.5 - 8, y + 0.5 - 8
    local cover = math.max(0, 1 - math.sqrt(dx * dx + dy * dy) / 8)
    return 1, (64 + 12 * x) / 255, (64 + 12 * y) / 255, math.floor(255 * cover) / 255
  end)
  return love.graphics.newImage(data)
end

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local n, seconds = count(args[1], MAX_SPRITES), count(args[2], MAX_SECONDS)
  if args[3] ~= nil and args[3] ~= "msaa" then error("the third argument is msaa or nothing") end
  local canvas = args[3] == "msaa" and love.graphics.newCanvas(W, H, {msaa = 4}) or nil
  local batch = love.graphics.newSpriteBatch(spriteImage(), math.max(n, 1), "stream")
  local random = love.math.newRandomGenerator(12345)
  local xs, ys, vxs, vys = {}, {}, {}, {}
  local maxX, maxY = W - S, H - S
  for i = 1, n do
    xs[i], ys[i] = random:random() * maxX, random:random() * maxY
    vxs[i], vys[i] = random:random() * 4 - 2, random:random() * 4 - 2
  end

  local fixedFrames = os.getenv("BENCH_FRAMES") and count(os.getenv("BENCH_FRAMES"), 1000000) or -1
  local first, countFrom, frames = true, 0, 0
  return function()
    love.event.pump()
    for name, a in love.event.poll() do
      if name == "quit" then return a or 0 end
    end
    batch:clear()
    for i = 1, n do
      local x, y = xs[i] + vxs[i], ys[i] + vys[i]
      if x < 0 or x > maxX then vxs[i] = -vxs[i]; x = math.min(math.max(x, 0), maxX) end
      if y < 0 or y > maxY then vys[i] = -vys[i]; y = math.min(math.max(y, 0), maxY) end
      xs[i], ys[i] = x, y
      batch:add(x, y)
    end
    love.graphics.origin()
    if canvas then
      love.graphics.setCanvas(canvas)
      love.graphics.clear(0, 0, 0, 1)
      love.graphics.draw(batch)
      love.graphics.setCanvas()
      love.graphics.clear(0, 0, 0, 1)
      love.graphics.draw(canvas)
    else
      love.graphics.clear(0, 0, 0, 1)
      love.graphics.draw(batch)
    end
    love.graphics.present()

    if fixedFrames >= 0 and not first then
      frames = frames + 1
      if frames > fixedFrames then return 0 end
      return
    end
    local now = love.timer.getTime()
    if first then
      io.write("first-frame\n")
      io.flush()
      if seconds == 0 and fixedFrames < 0 then return 0 end
      first, countFrom = false, now + WARM_UP
      return
    end
    if now < countFrom then return end
    if frames == 0 then countFrom = now end
    if now - countFrom >= seconds then
      io.write(string.format("fps %.2f\n", frames / (now - countFrom)))
      io.flush()
      return 0
    end
    frames = frames + 1
  end
end
