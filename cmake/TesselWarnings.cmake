# Warning flags shared by every target of the project (not by the JUCE modules).
# Message entries keep functions of every signature as `method` by design, so
# the cast warning between function types would fire on each registration.
add_library(tessel_warnings INTERFACE)
target_compile_options(tessel_warnings INTERFACE -Wall -Wextra -Wno-cast-function-type)
