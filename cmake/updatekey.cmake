# The publisher's key is the base64 text of 32 bytes: 44 characters, the last one
# "=" (43 characters carry 258 bits; the 2 spare bits are not checked here, the
# program decodes the key once and takes it only when it gives exactly 32 bytes).
# CMake's regular expressions have no {n} repetition, so the length is counted.
function(vorantix_check_update_key key)
  if(key STREQUAL "")
    return()
  endif()
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 44 OR NOT key MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "VORANTIX_UPDATE_PUBLIC_KEY must be the base64 text of a 32-byte Ed25519 public key "
                        "(44 characters ending in \"=\"); got ${length} characters")
  endif()
endfunction()

# cmake -DKEY=<text> -P updatekey.cmake checks one key without configuring a build.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vorantix_check_update_key("${KEY}")
endif()
