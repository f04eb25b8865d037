// Ids of the setup utility's directory list printing texts.
#pragma once
