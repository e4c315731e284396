#include "Main.h"

// Temporary: the start-up sequence lands with the start-up work.
Main::Main(QWidget *parent) : KitWidget(parent) {}
Main::~Main() = default;
void Main::start() {}
void Main::screenRefresh() {}
