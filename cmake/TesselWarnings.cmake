# Warning flags shared by every target of the project (not by the JUCE modules).
add_library(tessel_warnings INTERFACE)
target_compile_options(tessel_warnings INTERFACE -Wall -Wextra)
