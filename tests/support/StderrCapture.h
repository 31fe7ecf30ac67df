#pragma once
// What the code under test writes on standard error (file descriptor 2), while
// the capture lives: the descriptor goes to a temporary file and comes back
// when the capture ends.

#include <cstdio>
#include <string>
#include <unistd.h>

class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()), saved_(::dup(2))
    {
        std::fflush(stderr);
        if (file_ != nullptr && saved_ >= 0)
            ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture()
    {
        Restore();
        if (file_ != nullptr)
            std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far; standard error is restored.
    std::string Text()
    {
        Restore();
        std::string text;
        if (file_ == nullptr)
            return text;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, n);
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_;
};
