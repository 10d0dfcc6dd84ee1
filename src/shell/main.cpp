#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QLabel placeholder(QStringLiteral("Tessaron"));
    placeholder.show();
    return application.exec();
}
