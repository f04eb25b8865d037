// Ids of the setup utility's main window, its menus, accelerators, toolbar pictures, dialogs (the One Touch / Speed Dial and Group dialogs, Machine Information, About) and texts.
#pragma once
