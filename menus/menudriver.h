// The menu driver: shows the menus and hands the chosen commands over.
#pragma once

namespace menus {

void RunMenus();

}  // namespace menus
