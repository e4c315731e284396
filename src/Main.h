#pragma once

#include "kit/KitWidget.h"

class ScreenNavigator;

// The root of the display list: runs the start-up sequence and owns the root navigator ("login", "main").
class Main : public KitWidget
{
    Q_OBJECT
public:
    explicit Main(QWidget *parent = nullptr);
    ~Main() override;

    // Runs the start-up sequence (device check, model, stored state, theme, database, navigator, first screen,
    // file access). Called once when Main first stands on the stage.
    void start();
    // Rebuilds every screen from the current state of the model.
    void screenRefresh();

    ScreenNavigator *nav = nullptr;
};
