// The system's own reportable failures. They are thrown as pointers to heap
// objects; whoever catches one reports it and then deletes it.
#pragma once

class KesException {
public:
    // Virtual so that deleting through the base releases the whole object.
    virtual ~KesException() = default;
    // Shows the failure's message to the user.
    virtual void Report() = 0;
};
