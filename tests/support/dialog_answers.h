// File dialogs answered by a test for the length of a scope: the test
// program's standing answer (every dialog cancelled) is lifted, the runner
// given answers instead, and both are put back when the scope ends, even
// when a failed assertion ends the test early.
#pragma once

#include "files/file_dialogs_internal.h"

namespace tessel::test {

class DialogAnswers {
public:
    explicit DialogAnswers(files::DialogRunner runner)
        : previous_(files::setDialogRunner(runner)), suppressed_(files::dialogSuppression()) {
        files::setDialogSuppression(0);
    }
    ~DialogAnswers() {
        files::setDialogSuppression(suppressed_);
        files::setDialogRunner(previous_);
    }
    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;

private:
    files::DialogRunner previous_;
    t_atom_long suppressed_;
};

} // namespace tessel::test
