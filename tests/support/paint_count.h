// Counts the paint events the widgets it is installed on receive:
//   test::PaintCount count;
//   widget->installEventFilter(&count);
#pragma once

#include <QEvent>
#include <QObject>

namespace kv::test {

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace kv::test
