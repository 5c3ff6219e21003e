# cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch> -P keycheck.cmake
#
# The publisher key given to the configure: base64 of 32 bytes passes; anything
# else stops the configure with its message.

function(expect_key key should_pass)
  execute_process(COMMAND ${CMAKE_COMMAND} -DKEY=${key} -P ${SOURCE_DIR}/cmake/updatekey.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(should_pass AND NOT result EQUAL 0)
    message(FATAL_ERROR "key ${key} refused: ${err}")
  elseif(NOT should_pass AND result EQUAL 0)
    message(FATAL_ERROR "key ${key} accepted")
  endif()
endfunction()

file(READ ${SOURCE_DIR}/tests/update/data/update_test.pub test_key)
string(STRIP "${test_key}" test_key)
expect_key("${test_key}" TRUE)
expect_key("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=" TRUE)
expect_key("++++////0000zzzzZZZZ99998888aaaaBBBBccccddd=" TRUE)
# 43 characters, and not base64.
expect_key("not-a-key!not-a-key!not-a-key!not-a-key!not" FALSE)
expect_key("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" FALSE)
expect_key("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" FALSE)
expect_key("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==" FALSE)
expect_key("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=" FALSE)
expect_key("AAAAAAAAAAAAAAAAAAAAA AAAAAAAAAAAAAAAAAAAAA=" FALSE)

# The configure itself stops at the check, before it looks for any library.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}
                        "-DVORANTIX_UPDATE_PUBLIC_KEY=not-a-key!not-a-key!not-a-key!not-a-key!not"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK_DIR})
if(result EQUAL 0)
  message(FATAL_ERROR "the configure took a wrong key")
endif()
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(NOT err MATCHES "VORANTIX_UPDATE_PUBLIC_KEY must be the base64 text of a 32-byte Ed25519 public key")
  message(FATAL_ERROR "the configure failed otherwise: ${err}")
endif()
