# One interface target carries the warnings and defines of every target of the project.
add_library(xy_common INTERFACE)
target_compile_options(xy_common INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(xy_common INTERFACE
    QT_NO_KEYWORDS
    $<$<BOOL:${XY_BUILD_TESTS}>:_GLIBCXX_ASSERTIONS>)

if(XY_SANITIZE)
    add_compile_options(-fsanitize=${XY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${XY_SANITIZE})
endif()
