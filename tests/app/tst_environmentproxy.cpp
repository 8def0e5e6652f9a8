// Which proxy the firmware server's requests take under the proxy variables
// of the environment, and that nothing but web requests is ever proxied.
#include "app/environmentproxy.h"

#include <QtTest>

class tst_EnvironmentProxy : public QObject
{
    Q_OBJECT

private slots:
    void proxyForUrl_data()
    {
        QTest::addColumn<QString>("variables"); // "name=value" separated by ";"
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString http = QStringLiteral("http://fw.example.com/db.json");
        const QString https = QStringLiteral("https://fw.example.com/db.json");
        QTest::newRow("none") << "" << http << "direct";
        QTest::newRow("http") << "http_proxy=http://proxy:3128" << http << "http://proxy:3128";
        QTest::newRow("bare, no port") << "http_proxy=proxy" << http << "http://proxy:1080";
        QTest::newRow("upper case") << "HTTP_PROXY=proxy:8080" << http << "http://proxy:8080";
        QTest::newRow("lower case wins") << "http_proxy=lower:1;HTTP_PROXY=upper:2" << http << "http://lower:1";
        QTest::newRow("https own") << "http_proxy=a:1;https_proxy=b:2" << https << "http://b:2";
        QTest::newRow("https not from http") << "http_proxy=a:1" << https << "direct";
        QTest::newRow("all_proxy socks") << "all_proxy=socks5h://s:1081" << https << "socks5://s:1081";
        QTest::newRow("unusable scheme") << "http_proxy=https://proxy:443" << http << "direct";
        QTest::newRow("not a web url") << "all_proxy=a:1" << "ftp://fw.example.com/x" << "direct";
        const QString proxied = QStringLiteral("http_proxy=p:9;no_proxy=");
        QTest::newRow("no_proxy domain") << proxied + "example.com" << http << "direct";
        QTest::newRow("no_proxy other domain") << proxied + "ample.com" << http << "http://p:9";
        QTest::newRow("no_proxy wildcard name") << proxied + "x, *.example.com .y" << http << "direct";
        QTest::newRow("no_proxy star") << proxied + "*" << http << "direct";
        QTest::newRow("NO_PROXY upper case") << "http_proxy=p:9;NO_PROXY=fw.example.com:80" << http << "direct";
        QTest::newRow("no_proxy block") << proxied + "10.0.0.0/8" << "http://10.1.2.3/" << "direct";
        QTest::newRow("no_proxy address") << proxied + "192.168.1.5:80 [::1]" << "http://192.168.1.5/" << "direct";
        QTest::newRow("no_proxy IPv6") << proxied + "192.168.1.5:80 [::1]" << "http://[::1]:8080/" << "direct";
    }
    void proxyForUrl()
    {
        QFETCH(QString, variables);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QProcessEnvironment environment;
        for (const QString &variable : variables.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        EnvironmentProxyFactory factory(environment);
        QCOMPARE(EnvironmentProxy::describe(factory.proxyForUrl(QUrl(url))), expected);
        // Sockets to the displays ask as TCP or UDP sockets: never a proxy.
        const QNetworkProxyQuery socketQuery(QStringLiteral("192.168.1.5"), 7142);
        QCOMPARE(factory.queryProxy(socketQuery).value(0).type(), QNetworkProxy::NoProxy);
    }
    void credentials()
    {
        const QNetworkProxy proxy = EnvironmentProxy::parseProxy(QStringLiteral("http://op%40site:p%3Ass@proxy:3128"));
        QCOMPARE(proxy.user(), QStringLiteral("op@site"));
        QCOMPARE(proxy.password(), QStringLiteral("p:ss"));
        QCOMPARE(EnvironmentProxy::describe(proxy), QStringLiteral("http://proxy:3128"));
    }
};

QTEST_GUILESS_MAIN(tst_EnvironmentProxy)
#include "tst_environmentproxy.moc"
