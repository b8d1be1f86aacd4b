#pragma once
// Shared pieces of the log viewer's tests: log entries to show and back up, a receiver that takes
// a result signal on the GUI thread the way the windows do, the windows' notices, and the shipped
// translations for tests that read the words a user reads.

#include "JSONStruct/LogRecords.h"
#include "support/Patience.h"
#include "viewdeck/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QObject>
#include <QSignalSpy>
#include <QThread>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

#include <string>
#include <vector>

namespace logviewertest {

// An entry of the given main type whose other fields are the field's name followed by tag.
inline protocol::LogData logEntry(const std::string& tag, const std::string& mainType) {
    protocol::LogData log;
    log.time = "time" + tag;
    log.userName = "user" + tag;
    log.mainType = mainType;
    log.logType = "logType" + tag;
    log.deviceName = "device" + tag;
    log.deviceCategory = "category" + tag;
    log.groupName = "group" + tag;
    log.elementName = "element" + tag;
    log.elementType = "elementType" + tag;
    log.detailInfo = "detail" + tag;
    return log;
}

// The windows' notices shown and not yet closed, in no particular order; closes them.
inline QStringList takeNotices() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "CInformationNotice" && widget->isVisible()) {
            texts << static_cast<QLabel*>(widget)->text();
            widget->close();
        }
    }
    return texts;
}

// The shipped translations of a language (0: English) installed for the scope, so that a test
// reads the words a user reads.
class ShippedTexts {
public:
    explicit ShippedTexts(int language = 0)
        : m_translators(ViewDeck::loadTranslations(
              language, QStringLiteral(VS_FIXTURES_DIR "/../../resources/translations/"))) {}
    ~ShippedTexts() {
        for (QTranslator* translator : m_translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    ShippedTexts(const ShippedTexts&) = delete;
    ShippedTexts& operator=(const ShippedTexts&) = delete;

    const QList<QTranslator*>& translators() const { return m_translators; }

private:
    QList<QTranslator*> m_translators;
};

// Connects to a result signal (automatic connection, so a signal emitted on another thread
// arrives queued on this one) and remembers each result and the thread that received it.
class ResultReceiver {
public:
    template <class Sender>
    void listen(Sender* sender, void (Sender::*signal)(int)) {
        QObject::connect(sender, signal, &m_receiver, [this](int result) {
            results.push_back(result);
            receivingThread = QThread::currentThread();
            // A signal of the receiver itself, emitted on this thread, for the spy to wait on.
            m_receiver.setObjectName(QString::number(results.size()));
        });
    }

    // Runs the event loop until a result has arrived (at most 20 s); true when one has.
    bool waitForResult() { return !results.empty() || m_arrived.wait(support::kPatienceMs); }

    std::vector<int> results;
    QThread* receivingThread = nullptr;

private:
    QObject m_receiver;
    QSignalSpy m_arrived{&m_receiver, &QObject::objectNameChanged};
};

}  // namespace logviewertest
