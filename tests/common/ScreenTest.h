// What every screen test uses: controls found by object name, a button clicked by name, and a
// window grabbed to a PNG file for a person to look at.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace school::test {

// The child of `w` named `name`; a failed expectation when there is none.
template <typename T = QWidget>
T* child(QWidget* w, const QString& name)
{
    T* c = w ? w->findChild<T*>(name) : nullptr;
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}
template <typename T = QWidget>
T* child(QWidget* w, const char* name)
{
    return child<T>(w, QString::fromLatin1(name));
}
template <typename T = QWidget>
T* child(QWidget& w, const char* name)
{
    return child<T>(&w, QString::fromLatin1(name));
}

inline void clickButton(QWidget* w, const char* name)
{
    if (auto* b = child<QPushButton>(w, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Where screenshots go: SCHOOL_SCREENSHOT_DIR, else the temporary folder.
inline QString screenshotPath(const QString& fileName)
{
    return QDir(qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath())).filePath(fileName);
}

// Grabs `w` (resized to `size` when given) to `fileName` in the screenshot folder.
inline bool grabScreen(QWidget* w, const QString& fileName, QSize size = {})
{
    if (size.isValid())
        w->resize(size);
    w->show();
    QApplication::processEvents();
    return w->grab().save(screenshotPath(fileName));
}

} // namespace school::test
