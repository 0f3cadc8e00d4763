#pragma once
// A main window in a temporary program folder whose web-service settings point at a server on
// the loopback interface; every message box is recorded and answered by `answer`.
#include "core/files.h"
#include "core/ini.h"
#include "shell/main_form.h"
#include "tests/support/http_server.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct UpdateFixture : ::testing::Test {
    QTemporaryDir dir;
    LoopbackHttpServer server;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageBoxRequest> boxes;
    std::function<int(const MessageBoxRequest &)> answer = [](const MessageBoxRequest &) {
        return IDNO;
    };

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return answer(r);
        });
    }
    void TearDown() override
    {
        SetModalDialogHook(nullptr);
        form.reset();
        // A worker that finished before its window closed may have posted an offer; it is
        // delivered here, with no window, so it cannot show up in the next test's boxes.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ReleaseProgram();
    }

    // The update INI with the web services on the test server, and the given [CkUpdate] keys.
    void WriteSettings(const std::string &checkKeys, const std::string &serviceKeys = "")
    {
        AtomicWriteFile(ProgramFile("ZV175.INI"),
                        "[Params]\r\nDataType=0\r\n[CkUpdate]\r\n" + checkKeys +
                            "[WebServices]\r\nHost=" + server.Base() +
                            "\r\nUserName=abcde\r\nPassword=12345678\r\nConnectTimeout=30\r\n" +
                            serviceKeys);
    }
    std::string Ini(const char *section, const char *key)
    {
        TIniFile ini(ProgramFile("ZV175.INI"));
        return ini.ReadString(section, key, "<none>");
    }
    // An updater in the program folder that leaves a mark when it runs.
    std::string InstallUpdater()
    {
        const std::string path = ProgramFile("WiseUpdt.exe");
        AtomicWriteFile(path, "#!/bin/sh\necho ran > \"$0.ran\"\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path + ".ran";
    }
    void ShowForm()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &b : boxes)
            // The start-up's own boxes: the libraries are not in this folder.
            if (b.text.rfind("Unable to load", 0) != 0 && b.text.rfind("This program was", 0) != 0)
                texts.push_back(b.text);
        return texts;
    }
};
