// Ids of the setup utility's machine settings property sheet pages and settings dialogs.
#pragma once
