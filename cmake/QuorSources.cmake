# The program's sources for the system being built: every source under src/
# but the entry, less the other system's halves. A half is named after its
# system (SharedFilesLinux.cpp beside SharedFilesWindows.cpp); the Linux
# halves that still carry their subject's plain name are listed here.
set(QUOR_LINUX_ONLY_SOURCES
  platform/DosPaths.cpp platform/SharedFiles.cpp platform/ShellOut.cpp
  terminal/InputWait.cpp terminal/KeyDecoder.cpp terminal/ShellHandOver.cpp
  terminal/Terminal.cpp terminal/TerminalOutput.cpp terminal/TerminalWrite.cpp)

function(quor_sources root out)
  file(GLOB sources CONFIGURE_DEPENDS
    ${root}/src/*.cpp ${root}/src/review/*.cpp ${root}/src/hostdata/*.cpp ${root}/src/view/*.cpp
    ${root}/src/tui/*.cpp ${root}/src/platform/*.cpp ${root}/src/terminal/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/main(Windows)?\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "Linux\\.cpp$")
    foreach(file ${QUOR_LINUX_ONLY_SOURCES})
      list(REMOVE_ITEM sources ${root}/src/${file})
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "Windows\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
