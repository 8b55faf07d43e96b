# Flags shared by the project's targets, as interface targets to link.

# The project's own code builds clean with these.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<BOOL:${DIRERIZI_WERROR}>:-Werror>)

# Any finding ends the program with an error, so a test that trips one fails.
add_library(project_sanitizers INTERFACE)
target_compile_options(project_sanitizers INTERFACE
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(project_sanitizers INTERFACE -fsanitize=address,undefined)
