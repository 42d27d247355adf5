/*
 * Translates map symbols between names and the numeric or text codes used by several device and
 * file formats, all from one constant table in which a row ties one symbol's codes, name and
 * alternative name together. The first lookup copies the rows into a shared heap table; later
 * lookups read that same table and leave it unchanged. Most functions find a row through one of
 * two helpers, by name or by a chosen code column, and then return another field of it. Functions
 * that must skip rows or search the alternative names scan the table themselves. Unmatched input
 * gets a fallback that differs per function: a default code, an empty text, a text built from the
 * number, or the input itself. Course point types are separate and use a small list whose
 * positions are the ids.
 */
#include "engine/tracks/simbolos_garmin.h"

#include <cstring>
#include <mutex>
#include <string>

#include "engine/base/code_pages.h"

namespace {

// In table order: lookups take the first matching row, which matters where a name, an alternative
// or a code occurs twice (the second "Marina", "Red Square" and "Green Square" rows, id 181).
// Placeholder rows keep ids that devices may send, named "__" and the id.
constexpr TGarminIcon kFilas[] = {
    {0, 35, -1, 6, "Marina", "Marina", "w"},
    {1, 72, -1, -1, "Bell", "Bell", nullptr},
    {2, 84, -1, -1, "Diamond, Green", "Green Diamond", nullptr},
    {3, 109, -1, -1, "Diamond, Red", "Red Diamond", nullptr},
    {4, 79, -1, -1, "diver down flag 1", "diver down flag 1", nullptr},
    {5, 80, -1, -1, "diver down flag 2", "diver down flag 2", nullptr},
    {6, 2, -1, -1, "Bank", "Bank", "g"},
    {7, 23, -1, 4, "Fishing Area", "Fishing Area", "s"},
    {8, 25, -1, 2, "Gas Station", "Gas Station", "o"},
    {9, 88, -1, -1, "Horn", "Horn", nullptr},
    {10, 46, -1, 1, "Residence", "Residence", "c"},
    {181, -1, -1, -1, "Residence 2", "Residence 2", nullptr},
    {11, 47, -1, -1, "Restaurant", "Restaurant", "ac"},
    {12, 86, -1, -1, "Light", "Light", nullptr},
    {13, 3, -1, -1, "Bar", "Bar", nullptr},
    {14, 20, -1, 9, "Skull and Crossbones", "Skull and Crossbones", nullptr},
    {15, 85, -1, -1, "Green Square", "Green Square", nullptr},
    {16, 110, -1, -1, "Red Square", "Red Square", nullptr},
    {17, 114, -1, -1, "Buoy, White", "White Bouy", nullptr},
    {18, 70, 53, 0, "Waypoint", "Waypoint", "ai"},
    {19, 54, -1, 7, "ShipWreck", "Ship Wreck", "ao"},
    {20, -1, -1, -1, "Transparent", "Transparent", nullptr},
    {21, 34, -1, -1, "Man Overboard", "Man Overboard", nullptr},
    {22, 92, -1, -1, "Navaid, Amber", "Navaid-Amber", nullptr},
    {23, 93, -1, -1, "Navaid, Black", "Navaid-Black", nullptr},
    {24, 94, -1, -1, "Navaid, Blue", "Navaid-Blue", nullptr},
    {25, 95, -1, -1, "Navaid, Green", "Navaid-Green", nullptr},
    {26, 96, -1, -1, "Navaid, Green/Red", "Navaid-Green-Red", nullptr},
    {27, 97, -1, -1, "Navaid, Green/White", "Navaid-Green-White", nullptr},
    {28, 98, -1, -1, "Navaid, Orange", "Navaid-Orange", nullptr},
    {29, 99, -1, -1, "Navaid, Red", "Navaid-Red", nullptr},
    {30, 100, -1, -1, "Navaid, Red/Green", "Navaid-Red-Green", nullptr},
    {31, 101, -1, -1, "Navaid, Red/White", "Navaid-Red-White", nullptr},
    {32, 102, -1, -1, "Navaid, Violet", "Navaid-Violet", nullptr},
    {33, 103, -1, -1, "Navaid, White", "Navaid-White", nullptr},
    {34, 104, -1, -1, "Navaid, White/Green", "Navaid-White-Green", nullptr},
    {35, 105, -1, -1, "Navaid, White/Red", "Navaid-White-Red", nullptr},
    {36, 115, -1, -1, "Dot, White", "White Dot", nullptr},
    {37, 108, -1, -1, "Radio Beacon", "Radio Beacon", nullptr},
    {150, 5, -1, 5, "Boat Ramp", "Boat Ramp", nullptr},
    {151, 8, -1, 11, "Campground", "Campground", "j"},
    {152, 48, -1, -1, "Restroom", "Restroom", "aj"},
    {153, 57, -1, -1, "Shower", "Shower", nullptr},
    {154, 21, -1, -1, "Drinking Water", "Drinking Water", nullptr},
    {155, 63, -1, -1, "Telephone", "Telephone", "y"},
    {156, 36, -1, 14, "Medical Facility", "Medical Facility", "l"},
    {157, 32, -1, -1, "Information", "Information", nullptr},
    {158, 42, -1, -1, "Parking Area", "Parking Area", nullptr},
    {159, 41, -1, -1, "Park", "Park", nullptr},
    {160, 43, -1, -1, "Picnic Area", "Picnic Area", nullptr},
    {161, 51, -1, -1, "Scenic Area", "Scenic Area", "al"},
    {162, 58, -1, -1, "Skiing Area", "Skiing Area", nullptr},
    {163, 61, -1, -1, "Swimming Area", "Swimming Area", nullptr},
    {164, 19, -1, -1, "Dam", "Dam", nullptr},
    {165, 17, -1, -1, "Controlled Area", "Controlled Area", nullptr},
    {166, 112, -1, 9, "Danger Area", "Danger Area", "z"},
    {167, 111, -1, -1, "Restricted Area", "Restricted Area", nullptr},
    {168, -1, -1, -1, "Null Symbol", "Null Symbol", nullptr},
    {169, 1, -1, -1, "Ball Park", "Ball Park", nullptr},
    {170, 9, -1, 3, "Car", "Car", nullptr},
    {171, 31, -1, 13, "Hunting Area", "Hunting Area", "ap"},
    {172, 55, -1, -1, "Shopping Center", "Shopping Center", nullptr},
    {173, 30, -1, -1, "Lodging", "Lodgind", "r"},
    {174, 38, -1, -1, "Mine", "Mine", nullptr},
    {175, 66, -1, -1, "Trail Head", "Trail Head", nullptr},
    {176, 67, -1, -1, "Truck Stop", "Truck Stop", nullptr},
    {177, 81, -1, 8, "Exit", "Exit", nullptr},
    {178, 83, -1, 10, "Flag", "Flag", nullptr},
    {179, 75, -1, 12, "Circle with X", "Circle with X", nullptr},
    {8192, -1, -1, -1, "__8192", "__8192", nullptr},
    {8193, -1, -1, -1, "__8193", "__8193", nullptr},
    {8194, -1, -1, -1, "__8194", "__8194", nullptr},
    {8195, 89, -1, -1, "Mile Marker", "Mile Marker", nullptr},
    {8196, 65, -1, 15, "TracBack Point", "TrackBack Point", nullptr},
    {8197, 28, -1, -1, "Golf Course", "Golf Course", "q"},
    {8198, 15, -1, -1, "City (Small)", "City (Small)", nullptr},
    {8199, 14, -1, -1, "City (Medium)", "City (Medium)", nullptr},
    {8200, 13, -1, -1, "City (Large)", "City (Large)", nullptr},
    {8201, -1, -1, -1, "__8201", "__8201", nullptr},
    {8202, -1, -1, -1, "__8202", "__8202", nullptr},
    {8203, 76, -1, -1, "City (Capitol)", "City (Capitol)", nullptr},
    {8204, 71, -1, -1, "Amusement Park", "Amusement Park", nullptr},
    {8205, 73, -1, -1, "Bowling", "Bowling", nullptr},
    {8206, 74, -1, -1, "Car Rental", "Car Rental", nullptr},
    {8207, 10, -1, -1, "Car Repair", "Car Repair", "h"},
    {8208, 22, -1, -1, "Fast Food", "Fast Food", nullptr},
    {8209, 82, -1, -1, "Fitness Center", "Fitness Center", nullptr},
    {8210, 90, -1, -1, "Movie Theater", "Movie Theater", nullptr},
    {8211, 91, -1, -1, "Museum", "Museum", nullptr},
    {8212, 106, -1, -1, "Pharmacy", "Pharmacy", nullptr},
    {8213, 107, -1, -1, "Pizza", "Pizza", nullptr},
    {8214, -1, -1, -1, "Post Office", "Post Office", nullptr},
    {8215, 49, -1, -1, "RV Park", "RV Park", "af"},
    {8216, 52, -1, -1, "School", "School", nullptr},
    {8217, 113, -1, -1, "Stadium", "Stadium", nullptr},
    {8218, 78, -1, -1, "Department Store", "Department Store", nullptr},
    {8219, 116, -1, -1, "Zoo", "Zoo", nullptr},
    {8220, -1, -1, -1, "Convenience Store", "Convenience Store", nullptr},
    {8221, 87, -1, -1, "Live Theater", "Live Theater", nullptr},
    {8222, -1, -1, -1, "__8222", "__8222", nullptr},
    {8223, -1, -1, -1, "__8223", "__8223", nullptr},
    {8226, 50, -1, -1, "Scales", "Scales", nullptr},
    {8227, 64, -1, -1, "Toll Booth", "Toll Booth", nullptr},
    {8228, -1, -1, -1, "__8228", "__8228", nullptr},
    {8229, -1, -1, -1, "__8229", "__8229", nullptr},
    {8230, -1, -1, -1, "__8230", "__8230", nullptr},
    {8231, -1, -1, -1, "__8231", "__8231", nullptr},
    {8232, -1, -1, -1, "__8232", "__8232", nullptr},
    {8233, 6, -1, -1, "Bridge", "Bridge", nullptr},
    {8234, 7, -1, -1, "Building", "Building", "ab"},
    {8235, 11, -1, -1, "Cemetery", "Cementery", "m"},
    {8236, 12, -1, -1, "Church", "Church", nullptr},
    {8237, 16, -1, -1, "Civil", "Civil", nullptr},
    {8238, 18, -1, -1, "Crossing", "Crossing", nullptr},
    {8239, 26, -1, -1, "Ghost Town", "Ghost Town", nullptr},
    {8240, 33, -1, -1, "Levee", "Levee", nullptr},
    {8241, 37, -1, -1, "Military", "Military", nullptr},
    {8242, 39, -1, -1, "Oil Field", "Oil Field", nullptr},
    {8243, 68, -1, -1, "Tunnel", "Tunnel", nullptr},
    {8244, 4, -1, -1, "Beach", "Beach", nullptr},
    {8245, 24, -1, -1, "Forest", "Forest", nullptr},
    {8246, 60, -1, -1, "Summit", "Summit", nullptr},
    {8247, -1, -1, -1, "__8247", "__8247", nullptr},
    {8248, -1, -1, -1, "__8248", "__8248", nullptr},
    {8249, -1, -1, -1, "Police Station", "Police Office", nullptr},
    {8250, -1, -1, -1, "__8250", "__8250", nullptr},
    {8251, -1, -1, -1, "Ski Resort", "Snow Skiing", nullptr},
    {8252, -1, -1, -1, "Ice Skating", "Ice Skating", nullptr},
    {8253, -1, -1, -1, "Wrecker", "Tow Truck", nullptr},
    {8254, -1, -1, -1, "__8254", "__8254", nullptr},
    {8255, -1, -1, -1, "Geocache", "Closed Box", nullptr},
    {8256, -1, -1, -1, "Geocache Found", "Open Box", nullptr},
    {8284, -1, -1, -1, "Flag, Blue", "Blue Flag", nullptr},
    {8285, -1, -1, -1, "Flag, Green", "Green Flag", nullptr},
    {8286, -1, -1, -1, "Flag, Red", "Red Flag", nullptr},
    {8287, -1, -1, -1, "Pin, Blue", "Blue Booble", nullptr},
    {8288, -1, -1, -1, "Pin, Green", "Green Booble", nullptr},
    {8289, -1, -1, -1, "Pin, Red", "Red Booble", nullptr},
    {8290, -1, -1, -1, "Block, Blue", "Blue Cube", nullptr},
    {8291, -1, -1, -1, "Block, Green", "Green Cube", nullptr},
    {8292, -1, -1, -1, "Block, Red", "Red Cube", nullptr},
    {8293, -1, -1, -1, "Bike Trial", "Bike", nullptr},
    {8300, -1, -1, -1, "Oval, Red", "Red Oval", nullptr},
    {8301, -1, -1, -1, "Oval, Green", "Green Oval", nullptr},
    {8302, -1, -1, -1, "Oval, Blue", "Blue Oval", nullptr},
    {8353, -1, -1, -1, "Triangle, Red", "Red Triangle", nullptr},
    {16, -1, -1, -1, "Square, Red", "Red Square", nullptr},
    {8303, -1, -1, -1, "Rectangle, Red", "Red Rectangle", nullptr},
    {8294, -1, -1, -1, "Circle, Red", "Red Circle", nullptr},
    {8352, -1, -1, -1, "Triangle, Green", "Green Triangle", nullptr},
    {15, -1, -1, -1, "Square, Green", "Green Square", nullptr},
    {8304, -1, -1, -1, "Rectangle, Green", "Green Rectangle", nullptr},
    {8295, -1, -1, -1, "Circle, Green", "Green Circle", nullptr},
    {8351, -1, -1, -1, "Triangle, Blue", "Blue Triangle", nullptr},
    {8299, -1, -1, -1, "Diamond, Blue", "Blue Diamond", nullptr},
    {8308, -1, -1, -1, "Square, Blue", "Blue Square", nullptr},
    {8305, -1, -1, -1, "Rectangle, Blue", "Blue Rectangle", nullptr},
    {8296, -1, -1, -1, "Circle, Blue", "Blue Circle", nullptr},
    {8282, -1, -1, -1, "Water Hydrant", "Water Hydrant", nullptr},
    {191, -1, -1, -1, "Marina", "Marina", nullptr},
    {184, -1, -1, -1, "Anchor Prohibited", "Anchor Prohibited", nullptr},
    {190, -1, -1, -1, "Dock", "Dock", nullptr},
    {192, -1, -1, -1, "Bait and Tackle", "Bait and Tackle", nullptr},
    {186, -1, -1, -1, "Coast Guard", "Coast Guard", nullptr},
    {181, -1, -1, -1, "Fishing Hot Spot Facility", "Fishing Hot Spot Facility", nullptr},
    {187, -1, -1, -1, "Reef", "Reef", nullptr},
    {188, -1, -1, -1, "Weed Bed", "Weed Bed", nullptr},
    {189, -1, -1, -1, "Dropoff", "Dropoff", nullptr},
    {193, -1, -1, -1, "Stump", "Stump", nullptr},
    {185, -1, -1, -1, "Beacon", "Beacon", nullptr},
    {8262, -1, -1, -1, "Contact, Afro", "Contact-Afro", nullptr},
    {8272, -1, -1, -1, "Contact, Alien", "Contact-Alien", nullptr},
    {8258, -1, -1, -1, "Contact, Ball Cap", "Contact-Ball Cap", nullptr},
    {8259, -1, -1, -1, "Contact, Big Ears", "Contact-Big Ears", nullptr},
    {8271, -1, -1, -1, "Contact, Biker", "Contact-Biker", nullptr},
    {8273, -1, -1, -1, "Contact, Bug", "Contact-Bug", nullptr},
    {8274, -1, -1, -1, "Contact, Cat", "Contact-Cat", nullptr},
    {8275, -1, -1, -1, "Contact, Dog", "Contact-Dog", nullptr},
    {8263, -1, -1, -1, "Contact, Dreadlocks", "Contact-Dreadlocks", nullptr},
    {8264, -1, -1, -1, "Contact, Female1", "Contact-Female1", nullptr},
    {8265, -1, -1, -1, "Contact, Female2", "Contact-Female2", nullptr},
    {8266, -1, -1, -1, "Contact, Female3", "Contact-Female3", nullptr},
    {8261, -1, -1, -1, "Contact, Goatee", "Contact-Goatee", nullptr},
    {8268, -1, -1, -1, "Contact, Kung-Fu", "Contact-Kung-Fu", nullptr},
    {8276, -1, -1, -1, "Contact, Pig", "Contact-Pig", nullptr},
    {8270, -1, -1, -1, "Contact, Pirate", "Contact-Pirate", nullptr},
    {8267, -1, -1, -1, "Contact, Ranger", "Contact-Ranger", nullptr},
    {8257, -1, -1, -1, "Contact, Smiley", "Contact-Smiley", nullptr},
    {8260, -1, -1, -1, "Contact, Spike", "Contact-Spike", nullptr},
    {8269, -1, -1, -1, "Contact, Sumo", "Contact-Sumo", nullptr},
    {8309, -1, -1, -1, "Letter A, Red", "Letter A-Red", nullptr},
    {8310, -1, -1, -1, "Letter B, Red", "Letter B-Red", nullptr},
    {8311, -1, -1, -1, "Letter C, Red", "Letter C-Red", nullptr},
    {8312, -1, -1, -1, "Letter D, Red", "Letter D-Red", nullptr},
    {8317, -1, -1, -1, "Letter A, Blue", "Letter A-Blue", nullptr},
    {8318, -1, -1, -1, "Letter B, Blue", "Letter B-Blue", nullptr},
    {8319, -1, -1, -1, "Letter C, Blue", "Letter C-Blue", nullptr},
    {8320, -1, -1, -1, "Letter D, Blue", "Letter D-Blue", nullptr},
    {8313, -1, -1, -1, "Letter A, Green", "Letter A-Green", nullptr},
    {8315, -1, -1, -1, "Letter B, Green", "Letter B-Green", nullptr},
    {8314, -1, -1, -1, "Letter C, Green", "Letter C-Green", nullptr},
    {8316, -1, -1, -1, "Letter D, Green", "Letter D-Green", nullptr},
    {8321, -1, -1, -1, "Number 0, Red", "Number 0-Red", nullptr},
    {8331, -1, -1, -1, "Number 0, Green", "Number 0-Green", nullptr},
    {8341, -1, -1, -1, "Number 0, Blue", "Number 0-Blue", nullptr},
    {8322, -1, -1, -1, "Number 1, Red", "Number 1-Red", nullptr},
    {8332, -1, -1, -1, "Number 1, Green", "Number 1-Green", nullptr},
    {8342, -1, -1, -1, "Number 1, Blue", "Number 1-Blue", nullptr},
    {8323, -1, -1, -1, "Number 2, Red", "Number 2-Red", nullptr},
    {8333, -1, -1, -1, "Number 2, Green", "Number 2-Green", nullptr},
    {8343, -1, -1, -1, "Number 2, Blue", "Number 2-Blue", nullptr},
    {8324, -1, -1, -1, "Number 3, Red", "Number 3-Red", nullptr},
    {8334, -1, -1, -1, "Number 3, Green", "Number 3-Green", nullptr},
    {8344, -1, -1, -1, "Number 3, Blue", "Number 3-Blue", nullptr},
    {8325, -1, -1, -1, "Number 4, Red", "Number 4-Red", nullptr},
    {8335, -1, -1, -1, "Number 4, Green", "Number 4-Green", nullptr},
    {8345, -1, -1, -1, "Number 4, Blue", "Number 4-Blue", nullptr},
    {8326, -1, -1, -1, "Number 5, Red", "Number 5-Red", nullptr},
    {8336, -1, -1, -1, "Number 5, Green", "Number 5-Green", nullptr},
    {8346, -1, -1, -1, "Number 5, Blue", "Number 5-Blue", nullptr},
    {8327, -1, -1, -1, "Number 6, Red", "Number 6-Red", nullptr},
    {8337, -1, -1, -1, "Number 6, Green", "Number 6-Green", nullptr},
    {8347, -1, -1, -1, "Number 6, Blue", "Number 6-Blue", nullptr},
    {8328, -1, -1, -1, "Number 7, Red", "Number 7-Red", nullptr},
    {8338, -1, -1, -1, "Number 7, Green", "Number 7-Green", nullptr},
    {8348, -1, -1, -1, "Number 7, Blue", "Number 7-Blue", nullptr},
    {8329, -1, -1, -1, "Number 8, Red", "Number 8-Red", nullptr},
    {8339, -1, -1, -1, "Number 8, Green", "Number 8-Green", nullptr},
    {8349, -1, -1, -1, "Number 8, Blue", "Number 8-Blue", nullptr},
    {8330, -1, -1, -1, "Number 9, Red", "Number 9-Red", nullptr},
    {8340, -1, -1, -1, "Number 9, Green", "Number 9-Green", nullptr},
    {8350, -1, -1, -1, "Number 9, Blue", "Number 9-Blue", nullptr},
    {16384, 0, -1, -1, "Airport", "Airport", "e"},
    {16385, -1, -1, -1, "__16385", "__16385", nullptr},
    {16386, -1, -1, -1, "__16386", "__16386", nullptr},
    {16387, -1, -1, -1, "__16387", "__16387", nullptr},
    {16388, 29, -1, -1, "Heliport", "Heliport", nullptr},
    {16389, 45, -1, -1, "Private Field", "Private Field", nullptr},
    {16390, 59, -1, -1, "Soft Field", "Soft Field", nullptr},
    {16391, 62, -1, -1, "Tall Tower", "Tall Tower", nullptr},
    {16392, 56, -1, -1, "Short Tower", "Short Tower", nullptr},
    {16393, 27, -1, -1, "Glider Area", "Glider Area", nullptr},
    {16394, 69, -1, -1, "Ultralight Area", "Ultralight Area", nullptr},
    {16395, 40, -1, -1, "Parachute Area", "Parachute Area", nullptr},
    {16396, -1, -1, -1, "__16396", "__16396", nullptr},
    {16397, -1, -1, -1, "__16397", "__16397", nullptr},
    {16398, -1, -1, -1, "__16398", "__16398", nullptr},
    {16399, -1, -1, -1, "__16399", "__16399", nullptr},
    {16400, -1, -1, -1, "__16400", "__16400", nullptr},
    {16401, -1, -1, -1, "__16401", "__16401", nullptr},
    {16402, 53, -1, -1, "Seaplane Base", "Seaplane Base", nullptr},
    {-1, -1, 50, -1, "2", "2", nullptr},
    {-1, -1, 51, -1, "G", "G", nullptr},
    {-1, -1, 52, -1, "4", "4", nullptr},
    {-1, -1, 54, -1, "6", "6", nullptr},
    {-1, -1, 55, -1, "X", "X", nullptr},
    {-1, -1, 56, -1, "8", "8", nullptr},
    {-1, -1, 57, -1, "9", "9", nullptr},
    {-1, -1, 48, -1, "0", "0", nullptr},
    {-1, -1, 49, -1, "1", "1", nullptr},
    {-1, -1, 65, -1, "A", "A", nullptr},
    {-1, -1, 66, -1, "M", "M", nullptr},
    {-1, -1, 67, -1, "C", "C", nullptr},
    {-1, -1, 68, -1, "P", "P", nullptr},
    {-1, -1, 69, -1, "R", "R", nullptr},
    {-1, -1, 70, -1, "U", "U", nullptr},
    {-1, -1, 71, -1, "V", "V", nullptr},
    {-1, -1, 72, -1, "H", "H", nullptr},
    {-1, -1, 73, -1, "I", "I", nullptr},
    {-1, -1, 74, -1, "J", "J", nullptr},
    {-1, -1, -1, -1, "a", "a", "a"},
    {-1, -1, -1, -1, "b", "b", "b"},
    {-1, -1, -1, -1, "d", "d", "d"},
    {-1, -1, -1, -1, "d", "d", "d"},
    {-1, -1, -1, -1, "ramp", "ramp", "k"},
    {-1, -1, -1, -1, "i", "i", "i"},
    {-1, -1, -1, -1, "n", "n", "n"},
    {-1, -1, -1, -1, "p", "p", "p"},
    {-1, -1, -1, -1, "t", "t", "t"},
    {-1, -1, -1, -1, "u", "u", "u"},
    {-1, -1, -1, -1, "v", "v", "v"},
    {-1, -1, -1, -1, "x", "x", "x"},
    {-1, -1, -1, -1, "tree", "tree", "aa"},
    {-1, -1, -1, -1, "factory", "factory", "ad"},
    {-1, -1, -1, -1, "diving", "diving", "ae"},
    {-1, -1, -1, -1, "ag", "ag", "ag"},
    {-1, -1, -1, -1, "binoculars", "binoculars", "ah"},
    {-1, -1, -1, -1, "ak", "ak", "ak"},
    {-1, -1, -1, -1, "an", "an", "an"},
    {-1, -1, -1, -1, "am", "am", "am"},
};

// The position in this list is the id that `Course_Point_Type_Id` returns, for example "Generic"
// 0, "Water" 3, "First Aid" 9 and "Sprint" 15. Inserting or reordering entries therefore renumbers
// the types after them. The size is spelled out here and again in the search loop, so both must
// change together: an element without a text would be a null pointer, which `strcmp` cannot take.
constexpr char const* kTiposPuntoCurso[16] = {
    "Generic", "Summit",       "Valley",       "Water",        "Food",         "Danger",
    "Left",    "Right",        "Straight",     "First Aid",    "4th Category", "3rd Category",
    "2nd Category", "1st Category", "Hors Category", "Sprint",
};

// Compares two zero-terminated texts byte by byte after raising both sides to upper case. Neither
// pointer may be null, so callers replace or reject null first. The rows above all have a name and
// an alternative name, which is what lets the scans pass those fields without a check; a new row
// must keep to that.
bool Igual_Sin_Caso(char const* a, char const* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    // The casts matter where `char` is signed: without them a byte of 128 or more would reach the
    // conversion as a negative number.
    if (Mayuscula_Ascii(static_cast<unsigned char>(*a)) != Mayuscula_Ascii(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  // The loop stops as soon as either text ends, so at least one of these bytes is zero here. They
  // are equal only when both texts end together: "Bar" against "Bar Code" compares zero with a
  // space and fails, so a prefix does not count as a match.
  return *a == *b;
}

// Stays null until the table has been completely filled. Code here reads it through
// `Garmin_Symbol_Table`, which guarantees that the filling has happened; using the pointer
// directly could find it null.
VectorP<TGarminIcon>* tabla_simbolos = nullptr;
// Both this flag and the pointer above are initialised at compile time, so the table can already
// be requested from the constructor of a static object in another source file, whatever the order
// in which those run.
std::once_flag tabla_construida;

// The row of a name (case ignored), or nullptr.
TGarminIcon const* Fila_Por_Nombre(char const* nombre) {
  // The comparison dereferences both texts, so a null name is replaced before the scan begins.
  if (nombre == nullptr) nombre = "";
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  for (int32_t i = 0; i < t.Count(); ++i) {
    // Because case is ignored, some names cover two rows and the earlier one wins: "x" stops at
    // the row named "X", which has an `mlr_codigo`, and not at the later row "x", which has a
    // `magellan_codigo`. The pointer handed back refers to the shared table, so callers must not
    // free it.
    if (Igual_Sin_Caso(t[i].nombre, nombre)) return &t[i];
  }
  // Null tells the caller that the name is unknown, which differs from a known row whose wanted
  // code is -1. Each caller decides what to answer in either case.
  return nullptr;
}

// The first row holding a code in a column. -1 is the column's "none", so it matches nothing: a
// plain comparison would answer the first row without that code.
TGarminIcon const* Fila_Por_Codigo(int32_t TGarminIcon::*columna, int32_t codigo) {
  // Zero has to pass, since it is a real code in several columns: `garmin_id` 0 is "Marina",
  // `ozi_numero` 0 is "Airport" and `d103_numero` 0 is "Waypoint". Without this test, -1 looked up
  // in the `d103_numero` column would answer "Bell", the first row with no such code.
  if (codigo < 0) return nullptr;
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  for (int32_t i = 0; i < t.Count(); ++i) {
    // The member pointer picks the column, so one scan serves the four numeric codes. Where two
    // rows share a code the earlier one answers: `garmin_id` 15 gives "Green Square", not the
    // later "Square, Green".
    if (t[i].*columna == codigo) return &t[i];
  }
  return nullptr;
}

}  // namespace

// Builds the table on the first call and returns the same one from then on. The lookups go through
// here each time and do not keep the table themselves, so no separate start-up call is needed.
VectorP<TGarminIcon> const& Garmin_Symbol_Table() {
  // Threads that arrive during the first call wait until the filling is finished, and later calls
  // skip it. If an allocation throws, the flag stays unset and the next call starts again with a
  // new table.
  std::call_once(tabla_construida, [] {
    constexpr int32_t n = static_cast<int32_t>(sizeof(kFilas) / sizeof(kFilas[0]));
    // Lives as long as the program: lookups may come from other objects' destructors at exit.
    auto* t = new VectorP<TGarminIcon>(n, 16, true);
    // Rows are inserted in array order, which the first-match rule of the lookups depends on. The
    // table gets its own heap copy of each row, not a pointer into the constant array.
    for (TGarminIcon const& f : kFilas) t->Insert(new TGarminIcon(f));
    // The pointer is stored last, after the final row, so a filling that breaks off by an
    // exception does not leave a partial table behind it.
    tabla_simbolos = t;
  });
  // No lock is needed for this read: returning from `call_once` guarantees that the writes made by
  // the filling thread are visible here.
  return *tabla_simbolos;
}

// Looks the name up with case ignored and returns the row's `garmin_id`. Different names can share
// an id, so going to the id and back may change the name: "Square, Red" gives 16, and 16 gives
// "Red Square".
int32_t Garmin_Symbol_Id(char const* nombre) {
  TGarminIcon const* f = Fila_Por_Nombre(nombre);
  // 18 is the id of the "Waypoint" row and answers for names not in the table. A name that is
  // found returns its field as it stands, so "tree", whose row has no id, gives -1 and not 18.
  return f != nullptr ? f->garmin_id : 18;
}

// Returns the name of the first row with this id, so 191 gives "Marina" although that name leads
// back to id 0. The placeholder rows are found like any other: 8201 gives "__8201", which
// `Garmin_Symbol_Id` turns back into 8201.
DString Garmin_Symbol_Name(int32_t id) {
  TGarminIcon const* f = Fila_Por_Codigo(&TGarminIcon::garmin_id, id);
  if (f != nullptr) return DString(f->nombre);
  // An id without a row still yields a text that shows the number: 8224 becomes "_garminID8224".
  // Such a text is not a table name, so `Garmin_Symbol_Id` answers 18 for it and does not recover
  // the number.
  DString texto("_garminID");
  texto += std::to_string(id).c_str();
  return texto;
}

// Narrows a symbol to the much smaller set of `d103_numero` values, which run from 0 to 15 in the
// table.
int32_t Garmin_Symbol_D103(char const* nombre) {
  TGarminIcon const* f = Fila_Por_Nombre(nombre);
  // Two cases end in 0, the number of "Waypoint": a name that is not in the table, and a row whose
  // number is -1. "Boat Ramp" gives 5, while "Bank", which has no number, gives 0.
  return f != nullptr && f->d103_numero >= 0 ? f->d103_numero : 0;
}

// The reverse of `Garmin_Symbol_D103`, but not an exact one, because 9 belongs to two rows:
// "Danger Area" gives 9, and 9 gives "Skull and Crossbones", the earlier row. A number outside 0
// to 15 gives an empty text.
DString Garmin_Symbol_Name_D103(int32_t numero) {
  TGarminIcon const* f = Fila_Por_Codigo(&TGarminIcon::d103_numero, numero);
  return f != nullptr ? DString(f->nombre) : DString();
}

// Searches the `ozi_numero` column, so 2 gives "Bank" and 116 gives "Zoo". A number that no row
// holds, such as 200, gives an empty text, which lets the caller tell it from a real symbol.
DString Ozi_Symbol_Name(int32_t numero) {
  TGarminIcon const* f = Fila_Por_Codigo(&TGarminIcon::ozi_numero, numero);
  return f != nullptr ? DString(f->nombre) : DString();
}

// Turns an alternative name into the table's main name: "Closed Box" gives "Geocache" and "Blue
// Flag" gives "Flag, Blue". The texts in the alternative column are search keys compared in full,
// so changing the spelling of one changes which input is recognised.
DString Symbol_Name_From_Alias(char const* texto) {
  if (texto == nullptr) return DString();
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  for (int32_t i = 0; i < t.Count(); ++i) {
    // The first match decides where an alternative occurs twice: "Red Square" stays "Red Square"
    // because that row comes before "Square, Red". A match also brings the table's own capitals,
    // so "bell" becomes "Bell".
    if (Igual_Sin_Caso(t[i].alternativo, texto)) return DString(t[i].nombre);
  }
  // Text that is nobody's alternative passes through unchanged. This is what keeps a main name
  // such as "Geocache" intact when it is given instead of the alternative, and it also preserves
  // names the table does not know.
  return DString(texto);
}

// Few rows carry an `mlr_codigo`: "Waypoint" and the rows named by a single capital letter or
// digit.
int32_t MLR_Symbol_Code(char const* nombre) {
  TGarminIcon const* f = Fila_Por_Nombre(nombre);
  // 53 is the code of "Waypoint" and stands in for unknown names. As with `Garmin_Symbol_Id`, a
  // row that is found answers with its own field, so "Bank" gives -1.
  return f != nullptr ? f->mlr_codigo : 53;
}

// The table comes first and the character value second, because the two can disagree: code 66 is
// named "M" in the table, although as a character it would be "B".
DString MLR_Symbol_Name(int32_t codigo) {
  TGarminIcon const* f = Fila_Por_Codigo(&TGarminIcon::mlr_codigo, codigo);
  if (f != nullptr) return DString(f->nombre);
  DString texto;
  // Code 0 would give a text that ends at once, and codes past a byte no character at all.
  if (codigo < 1 || codigo > 255) return texto;
  // A code that has no row is named by the character with that value, so 75 gives "K".
  texto += static_cast<char>(codigo);
  return texto;
}

// Does its own scan instead of using `Fila_Por_Nombre`, because the first row with a name may have
// no `magellan_codigo` while a later one does. For "x" the shared helper would stop at "X", which
// has none; this loop passes it and reaches the row "x" with code "x".
DString Magellan_Symbol_Code(char const* nombre) {
  if (nombre == nullptr) nombre = "";
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  for (int32_t i = 0; i < t.Count(); ++i) {
    // The null test belongs inside the search condition: a row without a code must let the scan go
    // on, not end it.
    if (t[i].magellan_codigo != nullptr && Igual_Sin_Caso(t[i].nombre, nombre)) {
      return DString(t[i].magellan_codigo);
    }
  }
  // "ai" is the code of the "Waypoint" row. It answers both for unknown names and for known ones
  // without a code, such as "Bell".
  return DString("ai");
}

// Returns the name for a code, for example "k" gives "ramp" and "ac" gives "Restaurant". A code
// that no row holds gives an empty text.
DString Magellan_Symbol_Name(char const* codigo) {
  if (codigo == nullptr) codigo = "";
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  for (int32_t i = 0; i < t.Count(); ++i) {
    // Codes are compared with their case, unlike names, so "W" does not find the "w" of "Marina".
    // Many rows have a null code, which must be ruled out before `strcmp` reads it.
    if (t[i].magellan_codigo != nullptr && std::strcmp(t[i].magellan_codigo, codigo) == 0) {
      return DString(t[i].nombre);
    }
  }
  return DString();
}

// Returns the position of the name in `kTiposPuntoCurso`. The match is exact, case included:
// "Water" gives 3 but "water" gives 0. Null and unknown names also give 0, so the result alone
// does not tell them apart from "Generic".
int32_t Course_Point_Type_Id(char const* nombre) {
  if (nombre == nullptr) return 0;
  for (int32_t i = 0; i < 16; ++i) {
    if (std::strcmp(kTiposPuntoCurso[i], nombre) == 0) return i;
  }
  return 0;
}
