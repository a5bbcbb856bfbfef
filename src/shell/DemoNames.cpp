/*
 * Holds the fixed word lists that the demo school draws names, areas, occupations, qualifications
 * and vehicle types from. Each function builds its list once, on its first call, as a
 * function-local static and returns a reference to it. The entry order is therefore the same on
 * every run, and a pick by index always returns the same word. A word listed more than once is
 * picked more often by a uniform pick.
 */
#include "shell/DemoNames.h"

namespace school::demo {

namespace {

// Converts each literal from UTF-8 into one entry, keeping the order and any repeats.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

} // namespace

const QStringList& boysNames()
{
    // One name with an apostrophe: every screen and report must take it.
    static const QStringList names = words({
        "Ahmed", "Ali", "Hamza", "Hassan", "Hussain", "Usman", "Umar", "Bilal", "Saad", "Zain", "Abdullah",
        "Ibrahim", "Talha", "Fahad", "Hamid", "Danish", "Faisal", "Arslan", "Shahzaib", "Haris", "Moiz", "Rayyan",
        "Ayaan", "Muneeb", "Shayan", "Anas", "Huzaifa", "Waleed", "Junaid", "Imran", "Kashif", "Noman", "Rehan",
        "Sameer", "Taimoor", "Owais", "Zohaib", "Azan", "Farhan", "Raheel", "Adeel", "Sufyan", "Ma'az", "Daniyal",
        "Ehsan", "Yasir", "Zeeshan", "Mustafa", "Abdul Rehman", "Abdul Hadi",
    });
    return names;
}

const QStringList& girlsNames()
{
    static const QStringList names = words({
        "Ayesha", "Fatima", "Maryam", "Zainab", "Hira", "Sana", "Amna", "Iqra", "Maham", "Areeba", "Hafsa",
        "Khadija", "Laiba", "Mahnoor", "Noor", "Rabia", "Sara", "Eman", "Aleena", "Anaya", "Hoorain", "Javeria",
        "Kinza", "Mishal", "Rida", "Sidra", "Tehreem", "Zoya", "Aiman", "Alishba", "Bisma", "Dua", "Esha",
        "Fizza", "Hania", "Inaya", "Komal", "Manahil", "Nimra", "Rimsha", "Saba", "Urooj", "Wajiha", "Zara",
    });
    return names;
}

const QStringList& fatherNamePrefixes()
{
    static const QStringList names = words({
        "Muhammad", "Muhammad", "Muhammad", "Ghulam", "Syed", "Malik", "Rana", "Chaudhry", "Hafiz", "Mian",
    });
    return names;
}

const QStringList& familyNames()
{
    static const QStringList names = words({
        "Khan", "Ahmed", "Ali", "Hussain", "Qureshi", "Malik", "Butt", "Sheikh", "Siddiqui", "Raza", "Javed",
        "Iqbal", "Mirza", "Shah", "Baig", "Abbasi", "Awan", "Gill", "Bhatti", "Cheema", "Janjua", "Niazi",
        "Afridi", "Yousafzai", "Rajput", "Chaudhry", "Mughal", "Ansari", "Hashmi", "Zaidi", "Rizvi", "Kazmi",
        "Tariq", "Aslam", "Mahmood", "Nawaz", "Saleem", "Akhtar", "Farooq", "Anwar",
    });
    return names;
}

const QStringList& occupations()
{
    static const QStringList names = words({
        "Shopkeeper", "Teacher", "Govt. Servant", "Doctor", "Engineer", "Businessman", "Farmer", "Driver",
        "Banker", "Tailor", "Electrician", "Army Officer", "Accountant", "Contractor", "Overseas (Dubai)",
    });
    return names;
}

const QStringList& qualifications()
{
    static const QStringList names = words({
        "Matric", "F.A.", "F.Sc.", "B.A.", "B.Com.", "M.A.", "M.Sc.", "MBBS", "B.Sc. Engg.", "Middle",
    });
    return names;
}

const std::vector<DemoArea>& demoAreas()
{
    // Six areas. The builder makes one route for each area in this order and assigns vehicles to
    // areas by index, so reordering the list changes which area each route and vehicle serves.
    static const std::vector<DemoArea> areas = {
        {QStringLiteral("Gulberg"), 2500},       {QStringLiteral("Model Town"), 2200},
        {QStringLiteral("Johar Town"), 2800},    {QStringLiteral("Iqbal Town"), 2000},
        {QStringLiteral("Samanabad"), 1800},     {QStringLiteral("Wapda Town"), 3000},
    };
    return areas;
}

const QStringList& nearbyAreas()
{
    static const QStringList names = words({"Canal View", "Faisal Town", "Garden Town", "Muslim Town"});
    return names;
}

const QStringList& vehicleTypes()
{
    // "Hiace Van" is listed twice, giving it 2 chances in 5.
    static const QStringList names = words({"Hiace Van", "Coaster", "Suzuki Bolan", "Hiace Van", "Mini Bus"});
    return names;
}

} // namespace school::demo
