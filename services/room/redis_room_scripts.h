// The Lua scripts of the Redis room directory. Each runs as one atomic step on the single Redis of the
// cluster, which is what keeps seats, names and matchmaking consistent between nodes.
//
// Keys (ID is the room's id: the length of its namespace, ':', the namespace, the name):
//   ruvo:node:NODE       the node's lease, with an expiry; refreshed while the node lives
//   ruvo:nodes           every node that registered rooms
//   ruvo:noderooms:NODE  the ids of a node's rooms
//   ruvo:room:ID         hash: node space name seq max open visible big active lobby, p:KEY per lobby
//   property ruvo:players:ID      the players seated in the room ruvo:res:ID          seats held for players
//   on their way to the room's node: player -> expiry (ms) ruvo:reserved        rooms holding seats ->
//   earliest expiry ruvo:space:SPACE     every room of a namespace, by creation order (the lobby)
//   ruvo:open:SPACE      the rooms of a namespace matchmaking may offer, by creation order
//   ruvo:seq             creation counter
#pragma once

namespace ruvo::room::scripts {

inline constexpr const char* kPrelude = R"lua(
local P = 'ruvo:'
local function roomKey(id) return P .. 'room:' .. id end
local function alive(node) return node and redis.call('EXISTS', P .. 'node:' .. node) == 1 end
local function nowMs()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function purge(id, now) redis.call('ZREMRANGEBYSCORE', P .. 'res:' .. id, '-inf', now) end
local function seats(id)
  return redis.call('SCARD', P .. 'players:' .. id) + redis.call('ZCARD', P .. 'res:' .. id)
end
local function reindex(id)
  local h = redis.call('HMGET', roomKey(id), 'space', 'seq', 'max', 'open', 'visible', 'big', 'active')
  if not h[1] then return end
  if h[4] == '1' and h[5] == '1' and h[6] ~= '1' and h[7] == '1' and seats(id) < tonumber(h[3]) then
    redis.call('ZADD', P .. 'open:' .. h[1], h[2], id)
  else
    redis.call('ZREM', P .. 'open:' .. h[1], id)
  end
end
local function drop(id)
  local h = redis.call('HMGET', roomKey(id), 'space', 'node')
  if h[1] then
    redis.call('ZREM', P .. 'open:' .. h[1], id)
    redis.call('ZREM', P .. 'space:' .. h[1], id)
  end
  if h[2] then redis.call('SREM', P .. 'noderooms:' .. h[2], id) end
  redis.call('DEL', roomKey(id), P .. 'players:' .. id, P .. 'res:' .. id)
  redis.call('ZREM', P .. 'reserved', id)
end
-- An entry starts at a[i]: max open visible big active lobby count, then count pairs of key and value.
local function writeEntry(id, a, i)
  local key = roomKey(id)
  for _, f in ipairs(redis.call('HKEYS', key)) do
    if string.sub(f, 1, 2) == 'p:' then redis.call('HDEL', key, f) end
  end
  redis.call('HSET', key, 'max', a[i], 'open', a[i + 1], 'visible', a[i + 2], 'big', a[i + 3],
             'active', a[i + 4], 'lobby', a[i + 5])
  local n = tonumber(a[i + 6])
  for j = 0, n - 1 do redis.call('HSET', key, 'p:' .. a[i + 7 + 2 * j], a[i + 8 + 2 * j]) end
end
-- 0 when a live room of that id exists on another node; a stale entry (a dead node's, or one this node
-- no longer holds: the caller looked first) is replaced.
local function register(id, space, name, node, creator, a, i)
  local key = roomKey(id)
  local owner = redis.call('HGET', key, 'node')
  if owner and owner ~= node and alive(owner) then return 0 end
  if owner then drop(id) end
  local seq = redis.call('INCR', P .. 'seq')
  redis.call('HSET', key, 'node', node, 'space', space, 'name', name, 'seq', seq)
  writeEntry(id, a, i)
  redis.call('SADD', P .. 'players:' .. id, creator)
  redis.call('SADD', P .. 'noderooms:' .. node, id)
  redis.call('SADD', P .. 'nodes', node)
  redis.call('ZADD', P .. 'space:' .. space, seq, id)
  reindex(id)
  return 1
end
)lua";

// ARGV: id space name node creator entry...
inline constexpr const char* kRegister = R"lua(
return register(ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV, 6)
)lua";

// ARGV: id self. The live room's node; nil when there is none (or only a stale entry of this node).
inline constexpr const char* kLocate = R"lua(
local node = redis.call('HGET', roomKey(ARGV[1]), 'node')
if not node then return false end
if node == ARGV[2] or not alive(node) then
  drop(ARGV[1])
  return false
end
return node
)lua";

// ARGV: id player. 1 seated, 0 no such room, -1 full, -2 closed.
inline constexpr const char* kClaim = R"lua(
local id, player = ARGV[1], ARGV[2]
local h = redis.call('HMGET', roomKey(id), 'max', 'open')
if not h[1] then return 0 end
local players = P .. 'players:' .. id
if redis.call('SISMEMBER', players, player) == 1 then return 1 end
purge(id, nowMs())
if redis.call('ZREM', P .. 'res:' .. id, player) == 1 then
  redis.call('SADD', players, player)
  reindex(id)
  return 1
end
if h[2] ~= '1' then return -2 end
if seats(id) >= tonumber(h[1]) then return -1 end
redis.call('SADD', players, player)
reindex(id)
return 1
)lua";

// ARGV: id player
inline constexpr const char* kRelease = R"lua(
redis.call('SREM', P .. 'players:' .. ARGV[1], ARGV[2])
reindex(ARGV[1])
return 1
)lua";

// ARGV: id entry...
inline constexpr const char* kUpdate = R"lua(
if redis.call('EXISTS', roomKey(ARGV[1])) == 0 then return 0 end
writeEntry(ARGV[1], ARGV, 2)
reindex(ARGV[1])
return 1
)lua";

// ARGV: id node
inline constexpr const char* kRemove = R"lua(
if redis.call('HGET', roomKey(ARGV[1]), 'node') == ARGV[2] then drop(ARGV[1]) end
return 1
)lua";

// ARGV: space player maxPlayers holdMs count (key value)*count create [id name node entry...]
// {1, name, node}: a seat is held; {2, name, node}: created; {3}: the name to create is taken; {0}: none.
inline constexpr const char* kPlace = R"lua(
local space, player, maxp, hold = ARGV[1], ARGV[2], tonumber(ARGV[3]), tonumber(ARGV[4])
local n = tonumber(ARGV[5])
local now = nowMs()
local open = P .. 'open:' .. space
for _, id in ipairs(redis.call('ZRANGE', open, 0, -1)) do
  local key = roomKey(id)
  local h = redis.call('HMGET', key, 'node', 'max', 'name')
  if not h[1] then
    redis.call('ZREM', open, id)
  elseif alive(h[1]) and (maxp == 0 or tonumber(h[2]) == maxp)
      and redis.call('SISMEMBER', P .. 'players:' .. id, player) == 0 then
    local matches = true
    for j = 0, n - 1 do
      if redis.call('HGET', key, 'p:' .. ARGV[6 + 2 * j]) ~= ARGV[7 + 2 * j] then
        matches = false
        break
      end
    end
    if matches then
      purge(id, now)
      local res = P .. 'res:' .. id
      if redis.call('ZSCORE', res, player) or seats(id) < tonumber(h[2]) then
        redis.call('ZADD', res, now + hold, player)
        local earliest = redis.call('ZSCORE', P .. 'reserved', id)
        if not earliest or tonumber(earliest) > now + hold then
          redis.call('ZADD', P .. 'reserved', now + hold, id)
        end
        reindex(id)
        return {1, h[3], h[1]}
      end
      reindex(id)
    end
  end
end
local c = 6 + 2 * n
if ARGV[c] ~= '1' then return {0} end
if register(ARGV[c + 1], space, ARGV[c + 2], ARGV[c + 3], player, ARGV, c + 4) == 0 then return {3} end
return {2, ARGV[c + 2], ARGV[c + 3]}
)lua";

// ARGV: space. {name, players, max, lobby} per listable room, creation order.
inline constexpr const char* kList = R"lua(
local out = {}
for _, id in ipairs(redis.call('ZRANGE', P .. 'space:' .. ARGV[1], 0, -1)) do
  local h = redis.call('HMGET', roomKey(id), 'node', 'name', 'max', 'open', 'visible', 'big', 'active', 'lobby')
  if h[1] and alive(h[1]) and h[4] == '1' and h[5] == '1' and h[6] ~= '1' and h[7] == '1' then
    table.insert(out, {h[2], redis.call('SCARD', P .. 'players:' .. id), tonumber(h[3]), h[8]})
  end
end
return out
)lua";

// ARGV: self leaseMs. Renews this node's lease, then forgets the rooms of nodes whose lease ran out and
// gives back the seats held too long. 0 when this node's own lease had run out.
inline constexpr const char* kHeartbeat = R"lua(
local had = redis.call('EXISTS', P .. 'node:' .. ARGV[1])
redis.call('SET', P .. 'node:' .. ARGV[1], '1', 'PX', ARGV[2])
redis.call('SADD', P .. 'nodes', ARGV[1])
for _, node in ipairs(redis.call('SMEMBERS', P .. 'nodes')) do
  if not alive(node) then
    for _, id in ipairs(redis.call('SMEMBERS', P .. 'noderooms:' .. node)) do drop(id) end
    redis.call('DEL', P .. 'noderooms:' .. node)
    redis.call('SREM', P .. 'nodes', node)
  end
end
local now = nowMs()
for _, id in ipairs(redis.call('ZRANGEBYSCORE', P .. 'reserved', '-inf', now)) do
  purge(id, now)
  local first = redis.call('ZRANGE', P .. 'res:' .. id, 0, 0, 'WITHSCORES')
  if first[2] then redis.call('ZADD', P .. 'reserved', first[2], id) else redis.call('ZREM', P .. 'reserved', id) end
  reindex(id)
end
return had
)lua";

// ARGV: id space name node count players*count entry... Puts back a room of this node that the directory
// forgot while the node's lease had run out, with the players seated in it; 0 when another live node now
// holds that name.
inline constexpr const char* kReinstate = R"lua(
local id, space, name, node = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
local n = tonumber(ARGV[5])
local key = roomKey(id)
local owner = redis.call('HGET', key, 'node')
if owner and owner ~= node and alive(owner) then return 0 end
if owner then drop(id) end
local seq = redis.call('INCR', P .. 'seq')
redis.call('HSET', key, 'node', node, 'space', space, 'name', name, 'seq', seq)
writeEntry(id, ARGV, 6 + n)
for j = 0, n - 1 do redis.call('SADD', P .. 'players:' .. id, ARGV[6 + j]) end
redis.call('SADD', P .. 'noderooms:' .. node, id)
redis.call('SADD', P .. 'nodes', node)
redis.call('ZADD', P .. 'space:' .. space, seq, id)
reindex(id)
return 1
)lua";

// ARGV: self. Forgets every room of this node (it starts afresh or stops) and its lease.
inline constexpr const char* kForgetNode = R"lua(
for _, id in ipairs(redis.call('SMEMBERS', P .. 'noderooms:' .. ARGV[1])) do drop(id) end
redis.call('DEL', P .. 'noderooms:' .. ARGV[1], P .. 'node:' .. ARGV[1])
redis.call('SREM', P .. 'nodes', ARGV[1])
return 1
)lua";

}  // namespace ruvo::room::scripts
