// The examination screens, registered with the main window by name.
#pragma once

namespace school::exams {

// frmSubject, frmExam, frmMarksEntry, frmResultCompile.
void registerExamScreens();

} // namespace school::exams
