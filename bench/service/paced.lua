-- One request shape for a whole wrk run, read from the environment so the shell script can set
-- the device token and the card. With LG_RATE the requests of each wrk thread (LG_THREADS of
-- them) are sent on a fixed schedule that adds up to LG_RATE per second; wrk has no rate option,
-- but it asks delay() before every request that follows a reply. Without LG_RATE wrk sends as
-- fast as the service answers.
local rate = tonumber(os.getenv("LG_RATE") or "0")
local threads = tonumber(os.getenv("LG_THREADS") or "1")

wrk.method = os.getenv("LG_METHOD") or "GET"
wrk.headers["x-device-token"] = os.getenv("LG_TOKEN") or ""
local body = os.getenv("LG_BODY") or ""
if body ~= "" then
  wrk.body = body
  wrk.headers["content-type"] = "application/json"
end

-- With LG_CARDS (ids separated by commas) the "CARD" in the body names each card in turn, as a
-- learner answers card after card.
local cards = {}
for id in string.gmatch(os.getenv("LG_CARDS") or "", "[^,]+") do
  cards[#cards + 1] = id
end
if #cards > 0 and body ~= "" then
  local turn = 0
  function request()
    turn = turn + 1
    return wrk.format(nil, nil, nil, (body:gsub("CARD", cards[turn % #cards + 1])))
  end
end

if rate > 0 then
  local ffi = require("ffi")
  ffi.cdef [[
    typedef struct { long tv_sec; long tv_usec; } lg_timeval;
    int gettimeofday(lg_timeval*, void*);
  ]]
  local tv = ffi.new("lg_timeval")
  local function now_ms()
    ffi.C.gettimeofday(tv, nil)
    return tonumber(tv.tv_sec) * 1000 + tonumber(tv.tv_usec) / 1000
  end
  local interval = threads * 1000 / rate -- ms between this thread's requests
  local next_slot = nil

  function delay()
    local now = now_ms()
    -- After a stall the schedule restarts from now instead of bursting to catch up.
    if next_slot == nil or next_slot < now - 100 then
      next_slot = now
    end
    local slot = next_slot
    next_slot = next_slot + interval
    return math.max(0, math.floor(slot - now))
  end
end
