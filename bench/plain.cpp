// The report as a C++ programmer would write it the obvious way: ifstream,
// getline, atoi, a vector of records, and cout with "\n" and
// sync_with_stdio(false), so that the output is buffered. Its numbers are the
// stream's own (two exponent digits, a float division), so its last digits may
// differ from tihedus; the work is the same. Totals are 64-bit, so that a large
// list does not overflow them.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

struct Riik {
    std::string nimi;
    float rahvaarv = 0;
    int pindala = 0;
    float tihedus = 0;
    float erinevus = 0;
};

std::string parse(std::string line) {
    line = line.substr(line.find('>') + 1);
    return line.substr(0, line.find('<'));
}

int main() {
    std::ios::sync_with_stdio(false);
    std::ifstream in("../../EuroopaRiigid.xml");
    if (!in) {
        std::cout << "Faili ei saa avada!\n";
        return 1;
    }
    std::vector<Riik> riigid;
    std::string line;
    long long inimesi = 0;
    long long pind = 0;
    std::getline(in, line);
    while (in.good()) {
        std::getline(in, line);
        if (line.size() > 1 && line[1] == '/') break;
        Riik uus;
        std::getline(in, line);
        uus.nimi = parse(line);
        std::getline(in, line);
        std::string r = parse(line);
        std::size_t k = r.find(',');
        int x = std::atoi(r.substr(0, k).c_str());
        int y = std::atoi(r.substr(k + 1).c_str());
        uus.rahvaarv = static_cast<float>(1000 * x + 100 * y);
        std::getline(in, line);
        uus.pindala = std::atoi(parse(line).c_str());
        uus.tihedus = uus.rahvaarv / static_cast<float>(uus.pindala);
        std::cout << uus.tihedus << '\t' << uus.nimi << "\n";
        inimesi += static_cast<long long>(uus.rahvaarv);
        pind += uus.pindala;
        std::getline(in, line);
        riigid.push_back(uus);
    }
    in.close();
    float keskmine = pind != 0 ? static_cast<float>(inimesi / pind) : 0;
    std::cout << "\nKeskmine tihedus " << keskmine << "\n";
    for (auto& riik : riigid) {
        float delta = riik.tihedus - keskmine;
        if (delta < 0) delta = -delta;
        riik.erinevus = delta;
        std::cout << delta << '\t' << riik.nimi << "\n";
    }
    return 0;
}
