# The client's layers, lowest first (docs/layers.md). Each entry is NAME|REGEX|RANK: a path under src/
# belongs to the first entry whose regular expression matches it. A file may include headers of its own
# layer and of layers with a lower rank; two layers of the same rank never include each other.
set(RUVO_LAYERS
    "platform/engine|^platform/engine/|0"
    "platform/wire|^platform/wire/|0"
    "platform/canvas|^platform/canvas/|1"
    "platform/net|^platform/net/|1"
    "platform/art|^platform/art/|1"
    "platform/sdl|^platform/sdl/|2"
    "platform/room|^platform/room/|2"
    "platform/chat|^platform/chat/|2"
    "platform/backendsvc|^platform/backendsvc/|2"
    "common|^common/|3"
    # The player's stored data: Game reads the level, coins and stake from it.
    "player data|^backend/player_|4"
    "cards|^cards/|5"
    "ui|^ui/|6"
    # Where the services are and the guest login that the room layer and the backend manager share.
    "online services|^net/online_services|7"
    # The backend manager and what builds on it: it applies the remote configuration to Game, shows the
    # framework's dialogs and logs in through the online services.
    "backend|^backend/|8"
    "table|^table/|9"
    "net|^net/|10"
    "frontend|^frontend/|11"
    "app|^app/|12")

# The services' one door into the client: the in-process server of the embedded default. Layers from this
# rank (the online services) up may include it.
set(RUVO_EMBEDDED_SERVICES_INCLUDE "^services/embedded/")
set(RUVO_EMBEDDED_SERVICES_MIN_RANK 7)

# Sets OUT_NAME and OUT_RANK to the layer of PATH (relative to src/); both empty when it has none.
function(ruvo_layer_of PATH OUT_NAME OUT_RANK)
  foreach(entry IN LISTS RUVO_LAYERS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 regex)
    list(GET parts 2 rank)
    if(PATH MATCHES "${regex}")
      set(${OUT_NAME} "${name}" PARENT_SCOPE)
      set(${OUT_RANK} "${rank}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${OUT_NAME} "" PARENT_SCOPE)
  set(${OUT_RANK} "" PARENT_SCOPE)
endfunction()

# Sets OUT to a message when a file of layer FROM (name, rank) may not reach layer TO (name, rank); to an
# empty text when it may.
function(ruvo_layer_violation FROM_NAME FROM_RANK TO_NAME TO_RANK OUT)
  set(${OUT} "" PARENT_SCOPE)
  if(FROM_NAME STREQUAL TO_NAME)
    return()
  endif()
  if(TO_RANK GREATER FROM_RANK)
    set(${OUT} "${FROM_NAME} (layer ${FROM_RANK}) reaches up to ${TO_NAME} (layer ${TO_RANK})" PARENT_SCOPE)
  elseif(TO_RANK EQUAL FROM_RANK)
    set(${OUT} "${FROM_NAME} and ${TO_NAME} are side by side (layer ${FROM_RANK}) and never include each other"
        PARENT_SCOPE)
  endif()
endfunction()
