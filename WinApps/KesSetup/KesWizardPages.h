// The wizard's page indices: the order in which the setup adds the pages.
#pragma once

enum : int {
    KesPageWelcome = 0,
    KesPageDestination = 1,
    KesPageProgress = 2,
    KesPageFinished = 3,
    KesPageFailed = 4,
};
